#!/usr/bin/env bash
# Builds the kit, its tests and benchmarks, and runs the tests.
#   QM_JOBS=N  builds and tests with N jobs (default: every core).
#   QM_SANITIZE=1  also builds and runs the non-web tests under ASan+UBSan; the plain build
#                  then builds and runs only the web tests, the install check, the sample's
#                  tour and the benchmarks, so that no test program is built twice.
#   QM_FUZZ_SECONDS=N  also builds the fuzz targets with clang and runs each N seconds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"

jobs="${QM_JOBS:-$(nproc)}"
build="${QM_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"

# Each phase says how long it took, so a slow one shows in CI's log.
started=$SECONDS
phase_started=$SECONDS
phase() {
  echo "== $1 (after $((phase_started - started))s)"
}
phase_done() {
  echo "== $1 took $((SECONDS - phase_started))s"
  phase_started=$SECONDS
}

# One test run builds the kit up to three times, on machines with as few as two cores:
# unity sources, precompiled headers, no debug info (the sanitizers name the functions of a
# report from the symbol table, and UBSan its file and line from its own data; line tables
# cost the sanitizer build a tenth of its time), line tables for the fuzzers, a fast linker, and the compiler cache when there is one (in depend mode, so a
# miss costs no extra preprocessing, and sloppy enough to cache with precompiled headers).
fast=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=12)
command -v mold >/dev/null && fast+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=mold)
if command -v ccache >/dev/null; then
  fast+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_DEPEND="${CCACHE_DEPEND:-1}"
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
fi

sanitize="${QM_SANITIZE:-0}"
unit_tests=ON
[ "$sanitize" = "1" ] && unit_tests=OFF

phase "Build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 -DQM_WERROR=ON \
  -DQM_UNIT_TESTS=$unit_tests "${fast[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
phase_done "Build"
phase "Tests"
ctest --test-dir "$build" -j "$jobs" --output-on-failure
phase_done "Tests"

# The benchmarks are measured by hand; here each runs briefly to show it still works.
phase "Benchmarks, briefly"
for bench in "$build"/bench/*Bench; do
  [ -x "$bench" ] || continue
  echo "Running $(basename "$bench") briefly"
  out="$(QM_FLOW_BENCH_CHARGES=12 "$bench" --benchmark_min_time=0.01)"
  # A benchmark that cannot do its work reports an error and still exits 0.
  if grep "ERROR OCCURRED" <<<"$out"; then exit 1; fi
done
phase_done "Benchmarks, briefly"

if [ "$sanitize" = "1" ]; then
  phase "Sanitizer build"
  sbuild="$build-sanitize"
  cmake -S "$root" -B "$sbuild" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 \
    -DQM_SANITIZE=ON -DQM_SHARED_LAYERS=ON -DQM_UNIT_TESTS=ON -DQM_BENCH=OFF -DQM_EXAMPLES=OFF -DQM_WERROR=ON "${fast[@]}" >/dev/null
  # The test programs and what they use; not the sample host, benchmarks or install check.
  cmake --build "$sbuild" -j "$jobs" --target qm_tests
  phase_done "Sanitizer build"
  phase "Sanitizer tests"
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$sbuild" -j "$jobs" --output-on-failure -LE "web|install"
  phase_done "Sanitizer tests"
fi

if [ -n "${QM_FUZZ_SECONDS:-}" ] && command -v clang++ >/dev/null; then
  phase "Fuzz build"
  fbuild="$build-fuzz"
  CXX=clang++ cmake -S "$root" -B "$fbuild" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DQM_FUZZ=ON -DQM_TESTS=OFF -DQM_BENCH=OFF -DQM_EXAMPLES=OFF "${fast[@]}" >/dev/null
  cmake --build "$fbuild" -j "$jobs" --target fuzzers
  phase_done "Fuzz build"
  phase "Fuzzing"
  # Each fuzzer is one process: they run side by side, one per job, and their findings are
  # named for them (the whole report is shown; the input is kept beside the log).
  fuzz() {
    local name corpus
    name="$(basename "$1")"
    corpus="$root/fuzz/corpus/$name"
    mkdir -p "$fbuild/corpus-$name"
    (cd "$fbuild" && ASAN_OPTIONS=detect_leaks=0 "$1" -max_total_time="$QM_FUZZ_SECONDS" -print_final_stats=0 \
      -artifact_prefix="$fbuild/$name-" "$fbuild/corpus-$name" $( [ -d "$corpus" ] && echo "$corpus" ) \
      >"$fbuild/$name.log" 2>&1) || touch "$fbuild/$name.failed"
  }
  rm -f "$fbuild"/*.failed
  for fuzzer in "$fbuild"/fuzz/*Fuzz; do
    [ -x "$fuzzer" ] || continue
    echo "Fuzzing $(basename "$fuzzer") for ${QM_FUZZ_SECONDS}s"
    fuzz "$fuzzer" &
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  done
  wait
  fuzz_failed=0
  for fuzzer in "$fbuild"/fuzz/*Fuzz; do
    name="$(basename "$fuzzer")"
    [ -f "$fbuild/$name.log" ] || continue
    if [ -f "$fbuild/$name.failed" ]; then
      fuzz_failed=1
      echo "$name found a fault:"
      tail -n 60 "$fbuild/$name.log"
      for found in "$fbuild/$name"-crash-* "$fbuild/$name"-leak-* "$fbuild/$name"-timeout-* "$fbuild/$name"-oom-*; do
        [ -f "$found" ] && { echo "input $found:"; head -c 512 "$found" | od -c | head -n 20; }
      done
    else
      echo "$name: $(tail -n 1 "$fbuild/$name.log")"
    fi
  done
  [ "$fuzz_failed" = "0" ] || exit 1
  phase_done "Fuzzing"
fi
echo "== All done in $((SECONDS - started))s"
