#!/usr/bin/env bash
# The simulator follows the game's rules by calling them (rules/, reels/, drop/), never by writing
# one out again. This looks for the fingerprints of a rule written out in its files: draw odds
# worked out from the frequencies, a line's cells read from its numbers or rows, a cap on the
# picks, the free-spin formula, a feature threshold as a bare 3, a window carried over by hand, a
# pay table read directly. A hit names the line; the fix is a call to the shared function.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
patterns=(
  '\.frequency\b'
  'lineNumbers|LineNumbers\.Row'
  'std::min\([^)]*(bonus|Bonus|pick|items)'
  'n \* \(n - 2\)'
  '(scatter|Scatter|bonus|Bonus)[A-Za-z_.()]* *(>=|<|>) *3\b'
  'payingRuns|\.pay\['
  'prevFaceIcons|CarriedCell|SlotOfRow|kRows - '
)
files=("$root"/src/analysis/sim.cpp "$root"/src/analysis/sim.h "$root"/src/analysis/line_table.cpp \
  "$root"/src/analysis/line_table.h "$root"/src/analysis/engine_sim.cpp)
status=0
for p in "${patterns[@]}"; do
  hits=$(grep -nE "$p" "${files[@]}" | grep -v '^\s*//' | grep -vE ':[0-9]+: *//' || true)
  if [ -n "$hits" ]; then
    echo "the simulator writes out a game rule (pattern: $p); call the shared function instead:"
    echo "$hits"
    status=1
  fi
done
[ $status -eq 0 ] && echo "simulator rules: the simulator calls the game's rule functions only"
exit $status
