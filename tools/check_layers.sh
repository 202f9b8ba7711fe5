#!/usr/bin/env bash
# The layers of src/, bottom to top; a folder includes its own headers and those of the layers
# below it, never one above (a rule that knows the lobby, an overlay that knows the ads). Where a
# lower layer needs something from above, it declares a small interface that the upper layer
# implements (overlays/reward_video.h is one). Usage: check_layers.sh [SRC_DIR]
set -u
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
# folder: the folders it may include besides its own (platform is the bottom of every game layer)
declare -A may=(
  [rules]="platform"
  [profile]="platform rules"
  [overlays]="platform rules profile"
  [machine]="platform rules profile overlays"
  [reels]="platform rules profile overlays machine"
  [drop]="platform rules profile overlays machine"
  [lobby]="platform rules profile overlays machine"
  [ads]="platform rules profile overlays machine"
  [scenes]="platform rules profile overlays machine reels drop lobby ads"
  [analysis]="platform rules profile overlays machine reels drop lobby ads scenes"
)
status=0
for d in "${!may[@]}"; do
  [ -d "$src/$d" ] || continue
  allowed=" $d ${may[$d]} "
  while IFS= read -r hit; do
    [ -z "$hit" ] && continue
    target=${hit#*#include \"}
    target=${target%%/*}
    if [[ "$allowed" != *" $target "* ]]; then
      echo "src/$d may not include $target/ (it is not below $d): ${hit#"$src/"}"
      status=1
    fi
  done < <(grep -rnE '^#include "[a-z_]+/' "$src/$d" --include='*.h' --include='*.cpp' || true)
done
[ $status -eq 0 ] && echo "layers: every include points down"
exit $status
