#!/usr/bin/env bash
# Formats the tracked C++ files with the root .clang-format, or with --check lists the
# files it would change and fails when there are any. Extra arguments narrow it to paths.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
if ! command -v clang-format >/dev/null; then
  echo "clang-format is missing (apt-get install -y clang-format)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- "${@:-.}" | grep -E '\.(cpp|h)$')
[ ${#files[@]} -gt 0 ] || exit 0

if [ $check -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format -i --style=file
  exit 0
fi

# clang-format starts slowly: each one checks 40 files, as many side by side as there are
# cores, and names each file it would change in an error line.
status=0
out="$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 40 clang-format --style=file --dry-run -Werror 2>&1)" ||
  status=$?
unformatted="$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$out" | cut -d: -f1 | sort -u || true)"
[ -z "$unformatted" ] || { echo "$unformatted"; exit 1; }
# Failed without naming a file: clang-format itself could not run.
[ $status -eq 0 ] || { echo "$out" >&2; exit 2; }
