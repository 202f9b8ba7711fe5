#!/usr/bin/env bash
# The game folders talk to the platform only through its interface headers: no SDL, Box2D or
# SQLite header may be included outside src/platform (and SDL only in src/platform/sdl).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
game_dirs=(rules profile overlays machine reels drop lobby ads analysis scenes app)
for d in "${game_dirs[@]}"; do
  [ -d "$root/src/$d" ] || continue
  hits=$(grep -rnE '#include *[<"](SDL|box2d/|sqlite3|SQLiteCpp)' "$root/src/$d" || true)
  if [ -n "$hits" ]; then
    echo "src/$d includes an engine library header directly (use platform/ instead):"
    echo "$hits"
    status=1
  fi
done
hits=$(grep -rnE '#include *[<"]SDL' "$root/src/platform" --include='*.h' --include='*.cpp' | grep -v '/platform/sdl/' || true)
if [ -n "$hits" ]; then
  echo "SDL is included outside src/platform/sdl:"
  echo "$hits"
  status=1
fi
# A component's header needs the object model (platform/object.h), not the whole engine with
# every service behind it; the engine is for the .cpp files that call it.
hits=$(grep -rnE '#include *"platform/engine.h"' "${game_dirs[@]/#/$root/src/}" --include='*.h' \
  2>/dev/null | grep -v "^$root/src/app/" || true)
if [ -n "$hits" ]; then
  echo "a game header includes platform/engine.h (include it in the .cpp file instead):"
  echo "$hits"
  status=1
fi
# The engine core knows no backend: the headless and desktop backends build on it, not under it.
hits=$(grep -rnE '#include *"platform/(headless|sdl)/' "$root/src/platform" --include='*.h' \
  --include='*.cpp' | grep -vE "^$root/src/platform/(headless|sdl)/" || true)
if [ -n "$hits" ]; then
  echo "the engine core includes a backend header:"
  echo "$hits"
  status=1
fi
[ $status -eq 0 ] && echo "includes: game folders use only platform/ interfaces"
exit $status
