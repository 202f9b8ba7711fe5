#!/bin/sh
# The installed game: `golden-reels [options of slots play]`. It finds its assets beside itself
# (../share/golden-reels/assets), wherever the package was unpacked.
here=$(dirname "$(readlink -f "$0")")
export SLOTS_ASSETS="${SLOTS_ASSETS:-$here/../share/golden-reels/assets}"
exec "$here/../lib/golden-reels/slots" play "$@"
