#!/usr/bin/env bash
# House style: every tracked C++ source is as clang-format writes it (./dev format mends it).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 77; }
# Eight files at a time: the tree has a few hundred, and CI has cores to spare.
mapfile -t bad < <(
  { git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests bench -name '*.cpp' -o -name '*.h'; } |
    xargs -r -P 8 -n 16 sh -c 'for f; do [ -f "$f" ] || continue
      clang-format "$f" | cmp -s - "$f" || echo "$f"; done' sh | sort)
if [ ${#bad[@]} -gt 0 ]; then
  echo "${#bad[@]} files are not clang-formatted (run ./dev format):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "format: every source is clang-formatted"
