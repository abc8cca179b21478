#!/usr/bin/env bash
# Builds the kit, its tests and benchmarks, and runs the tests.
#   QM_JOBS=N  builds and tests with N jobs (default: every core).
#   QM_SANITIZE=1  also builds and runs the non-web tests under ASan+UBSan.
#   QM_FUZZ_SECONDS=N  also builds the fuzz targets with clang and runs each N seconds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"

jobs="${QM_JOBS:-$(nproc)}"
build="${QM_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"

# One test run builds everything up to three times, on machines with as few as two
# cores: unity sources, no debug info beyond line tables where a sanitizer reports,
# a fast linker, and the compiler cache when there is one.
fast=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=12)
command -v mold >/dev/null && fast+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=mold)
command -v ccache >/dev/null && fast+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 -DQM_WERROR=ON "${fast[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure

# The benchmarks are measured by hand; here each runs briefly to show it still works.
for bench in "$build"/bench/*Bench; do
  [ -x "$bench" ] || continue
  echo "Running $(basename "$bench") briefly"
  out="$(QM_FLOW_BENCH_CHARGES=12 "$bench" --benchmark_min_time=0.01)"
  # A benchmark that cannot do its work reports an error and still exits 0.
  if grep "ERROR OCCURRED" <<<"$out"; then exit 1; fi
done

if [ "${QM_SANITIZE:-0}" = "1" ]; then
  sbuild="$build-sanitize"
  cmake -S "$root" -B "$sbuild" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DQM_SANITIZE=ON -DQM_BENCH=OFF -DQM_EXAMPLES=OFF -DQM_WERROR=ON "${fast[@]}" >/dev/null
  cmake --build "$sbuild" -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$sbuild" -j "$jobs" --output-on-failure -LE "web|install"
fi

if [ -n "${QM_FUZZ_SECONDS:-}" ] && command -v clang++ >/dev/null; then
  fbuild="$build-fuzz"
  CXX=clang++ cmake -S "$root" -B "$fbuild" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DQM_FUZZ=ON -DQM_TESTS=OFF -DQM_BENCH=OFF -DQM_EXAMPLES=OFF "${fast[@]}" >/dev/null
  cmake --build "$fbuild" -j "$jobs" --target fuzzers
  for fuzzer in "$fbuild"/fuzz/*Fuzz; do
    [ -x "$fuzzer" ] || continue
    corpus="$root/fuzz/corpus/$(basename "$fuzzer")"
    mkdir -p "$fbuild/corpus-$(basename "$fuzzer")"
    echo "Fuzzing $(basename "$fuzzer") for ${QM_FUZZ_SECONDS}s"
    log="$fbuild/$(basename "$fuzzer").log"
    # The whole report is shown when a fuzzer finds something; the input is kept beside the log.
    if ! (cd "$fbuild" && ASAN_OPTIONS=detect_leaks=0 "$fuzzer" -max_total_time="$QM_FUZZ_SECONDS" -print_final_stats=0 \
      "$fbuild/corpus-$(basename "$fuzzer")" $( [ -d "$corpus" ] && echo "$corpus" ) >"$log" 2>&1); then
      tail -n 60 "$log"
      for found in "$fbuild"/crash-* "$fbuild"/leak-* "$fbuild"/timeout-* "$fbuild"/oom-*; do
        [ -f "$found" ] && { echo "input $found:"; head -c 512 "$found" | od -c | head -n 20; }
      done
      exit 1
    fi
    tail -n 2 "$log"
  done
fi
