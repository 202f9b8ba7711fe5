#!/usr/bin/env bash
# Renders the README's screenshots from the scripts next to this file:
#   docs/screenshots/make.sh [path/to/slots]     (default: build/release/src/slots)
# Each picture starts from a fresh data folder with a fixed seed, so a run repeats exactly; the
# local ad network is set to never have a video ready, so no ad card covers a picture. A script's
# "# store KEY VALUE" lines set store keys before its run (the player's switches).
set -euo pipefail
cd "$(dirname "$0")/../.."
slots=${1:-build/release/src/slots}
shots=(lobby:Lobby reels:VegasReels reels_win:VegasReels pick_game:VegasReels drop:GemDrop
  big_win:VegasReels autoplay:VegasReels settings:VegasReels)
for shot in "${shots[@]}"; do
  name=${shot%%:*}
  scene=${shot##*:}
  seed=$(sed -n 's/^# seed \([0-9]*\)$/\1/p' "docs/screenshots/$name.txt")
  data=$(mktemp -d)
  "$slots" play --data-dir "$data" --frames 1 >/dev/null 2>&1
  python3 - "$data/settings.db" "docs/screenshots/$name.txt" <<'PY'
import re, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT OR REPLACE INTO settings (key, value) VALUES ('AdFailMode', 'never-ready')")
for line in open(sys.argv[2]):
    m = re.match(r"^# store (\S+) (-?\d+)$", line.strip())
    if m:
        db.execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)",
                   (m.group(1), int(m.group(2))))
db.commit()
PY
  # A script's "expect" lines say what its picture shows; a run that no longer shows it fails
  # here, with the frame and the text it missed.
  if ! "$slots" play --data-dir "$data" --scene "$scene" --seed "${seed:-8}" \
    --script "docs/screenshots/$name.txt" >/dev/null 2>"$data/errors"; then
    echo "docs/screenshots/$name.txt:" >&2
    cat "$data/errors" >&2
    rm -rf "$data"
    exit 1
  fi
  rm -rf "$data"
  echo "docs/screenshots/$name.png"
done
