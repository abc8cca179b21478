#!/usr/bin/env bash
# Builds and runs the sample host app on the kit's canned backend.
# With no display it runs offscreen: it walks the flow's main road and writes a
# picture of every screen instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="${QM_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$(nproc)" --target QuillmarkSampleHost

export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  shots="$build/screenshots/tour"
  mkdir -p "$shots"
  QT_QPA_PLATFORM=offscreen "$build/Examples/SampleHost/QuillmarkSampleHost" --tour "$shots" "$@"
  echo "No display: ran offscreen; screenshots are in $shots"
else
  "$build/Examples/SampleHost/QuillmarkSampleHost" "$@"
fi
