#!/usr/bin/env bash
# The layer rule itself is tested: a copy of the tree with one include planted that climbs (a
# rule including the lobby) must fail it, and the copy as it was must pass. Usage: SCRATCH_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
scratch=$1
rm -rf "$scratch" && mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
cp -r "$here/../src" "$scratch/src"
bash "$here/check_layers.sh" "$scratch/src" >/dev/null || { echo "the tree itself fails"; exit 1; }
for plant in 'rules/money.h:lobby/lobby.h' 'overlays/pay_table.h:ads/ad_mob.h' \
             'profile/user_data.h:machine/slot_machine.h'; do
  cp -r "$here/../src/." "$scratch/src/"
  file=${plant%%:*}
  sed -i "1a #include \"${plant#*:}\"" "$scratch/src/$file"
  if bash "$here/check_layers.sh" "$scratch/src" >/dev/null; then
    echo "an include of ${plant#*:} planted in $file passed the layer rule"
    exit 1
  fi
done
echo "layers: a planted upward include fails the rule"
