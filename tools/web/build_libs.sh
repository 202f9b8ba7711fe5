#!/usr/bin/env bash
# Builds the C and C++ libraries of the browser game with emscripten, from Debian's own source
# packages, into a folder of the user's cache that every checkout shares. Prints that folder.
#
# The folder is named after what built it (this script, its check-result file and the compiler),
# so a change to any of them builds a new set and an unchanged set is never rebuilt. Builds run in
# a scratch folder beside it and are renamed into place only when complete; a lock keeps two
# checkouts from building the same set at once.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

CACHE_ROOT="${XDG_CACHE_HOME:-$HOME/.cache}/golden-reels/web-libs"
EMCC_VERSION=$(emcc --version | head -n1)
KEY=$( (cat "$0" "$HERE/sdl2_checks.cmake" 2>/dev/null; echo "$EMCC_VERSION") | sha256sum | cut -c1-16)
PREFIX="$CACHE_ROOT/$KEY"
if [ -f "$PREFIX/.complete" ]; then echo "$PREFIX"; exit 0; fi

mkdir -p "$CACHE_ROOT"
exec 9>"$CACHE_ROOT/.lock"
flock 9
if [ -f "$PREFIX/.complete" ]; then echo "$PREFIX"; exit 0; fi

log() { echo "web libraries: $*" >&2; }
START=$(date +%s)
WORK=$(mktemp -d "$CACHE_ROOT/.build-$KEY.XXXXXX")
# A failed build keeps its logs (the last one only) for a look; the scratch folder goes.
trap 'rm -rf "$CACHE_ROOT/failed-logs"; [ -f "$PREFIX/.complete" ] || cp -r "$WORK/logs" "$CACHE_ROOT/failed-logs"; [ -n "${WEB_LIBS_KEEP:-}" ] || rm -rf "$WORK"' EXIT
P="$WORK/prefix"
mkdir -p "$P/include" "$P/lib" "$WORK/src" "$WORK/logs"
log "building into $PREFIX (logs in $WORK/logs while it runs)"

# --- sources: a private apt configuration with deb-src entries for the system's own suite ----
APT="$WORK/apt"
mkdir -p "$APT/sources.list.d" "$APT/lists/partial"
python3 - "$APT/sources.list.d/golden-reels-src.sources" <<'PY'
import subprocess, sys
out = subprocess.run(["apt-get", "indextargets", "--format", "$(REPO_URI)\t$(CODENAME)\t$(COMPONENT)"],
                     capture_output=True, text=True, check=True).stdout
seen = []
for line in out.splitlines():
    uri, codename, component = (line.split("\t") + ["", "", ""])[:3]
    if not uri or not codename or (uri, codename, component) in seen:
        continue
    seen.append((uri, codename, component))
if not seen:
    sys.exit("web libraries: apt names no package source to take the library sources from")
with open(sys.argv[1], "w") as f:
    for uri, codename, component in seen:
        f.write(f"Types: deb-src\nURIs: {uri}\nSuites: {codename}\nComponents: {component}\n")
        f.write("Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n")
PY
APT_OPTS=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$APT/sources.list.d"
  -o "Dir::State::Lists=$APT/lists" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
apt-get "${APT_OPTS[@]}" -qq update >"$WORK/logs/apt-update.log" 2>&1 ||
  { cat "$WORK/logs/apt-update.log" >&2; exit 1; }

SOURCES=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype box2d sqlite3 sqlitecpp
  nlohmann-json3 spdlog fmtlib cli11 pcg-cpp)
(cd "$WORK/src" && apt-get "${APT_OPTS[@]}" -qq source --download-only "${SOURCES[@]}") \
  >"$WORK/logs/apt-source.log" 2>&1 || { cat "$WORK/logs/apt-source.log" >&2; exit 1; }
for dsc in "$WORK"/src/*.dsc; do
  (cd "$WORK/src" && dpkg-source --no-check -x "$dsc" >>"$WORK/logs/dpkg-source.log" 2>&1)
done
ls "$WORK"/src/*.dsc | xargs -n1 basename >"$P/sources.txt"
src() { find "$WORK/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1; }

# --- builds ----------------------------------------------------------------------------------
# Sized for the download: -Oz, and the browser's own exceptions (wasm), which cost far less code
# than emscripten's emulated ones. The game is compiled the same way (cmake/web.cmake).
FLAGS="-Oz -fwasm-exceptions -fmacro-prefix-map=$WORK/src/="
JOBS=${SLOTS_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake_lib() {  # cmake_lib NAME SOURCE_DIR [cmake args]
  local name=$1 dir=$2; shift 2
  log "$name"
  emcmake cmake -S "$dir" -B "$WORK/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$P" -DCMAKE_PREFIX_PATH="$P" \
    -DCMAKE_FIND_ROOT_PATH="$P" -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" "$@" \
    >"$WORK/logs/$name.log" 2>&1 &&
    cmake --build "$WORK/build/$name" -j "$JOBS" >>"$WORK/logs/$name.log" 2>&1 &&
    cmake --install "$WORK/build/$name" >>"$WORK/logs/$name.log" 2>&1 ||
    { tail -n 40 "$WORK/logs/$name.log" >&2; log "$name failed"; return 1; }
}

sdl_chain() {
  local checks=()
  # SDL's configure runs some 300 compiler checks; their results for this compiler are kept
  # beside this script. Without the file (or for another compiler) the checks run.
  if [ -f "$HERE/sdl2_checks.cmake" ] && grep -qF "# $EMCC_VERSION" "$HERE/sdl2_checks.cmake"; then
    checks=(-C "$HERE/sdl2_checks.cmake")
  fi
  # The page draws with WebGL, or SDL's software renderer where a browser has none: SDL's
  # optimised blitters for other pixel formats, its RLE and YUV code stay out.
  sed -i 's/^#define SDL_LEAN_AND_MEAN *0$/#define SDL_LEAN_AND_MEAN 1/;
    s/^#define SDL_VIDEO_RENDER_SW .*/#define SDL_VIDEO_RENDER_SW 1/' "$(src libsdl2)/src/SDL_internal.h"
  cmake_lib sdl2 "$(src libsdl2)" "${checks[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_CCACHE=OFF
  cmake_lib sdl2_image "$(src libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
    -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
    -DSDL2IMAGE_TESTS=OFF
  cmake_lib sdl2_mixer "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF
  wait_for freetype
  cmake_lib sdl2_ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF
}

wait_for() { while [ ! -f "$WORK/done-$1" ]; do sleep 1; done; }

freetype_lib() {
  # The game draws TrueType fonts only: the other font formats' drivers stay out of the build.
  cat >"$(src freetype)/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
  # No compressed (WOFF, PCF) fonts either: FreeType's own zlib copy stays out.
  sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB$|/* no zlib */|' \
    "$(src freetype)/include/freetype/config/ftoption.h"
  cmake_lib freetype "$(src freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  touch "$WORK/done-freetype"
}

# What the settings store does not use stays out of SQLite. The options that change the SQL
# grammar are given to the amalgamation's generator too (OPTS), as SQLite requires.
SQLITE_OPTS="-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0
  -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_PROGRESS_CALLBACK
  -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_AUTHORIZATION -DSQLITE_OMIT_COMPLETE
  -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_TCL_VARIABLE -DSQLITE_OMIT_UTF16 -DSQLITE_OMIT_JSON
  -DSQLITE_OMIT_COMPILEOPTION_DIAGS -DSQLITE_OMIT_INCRBLOB -DSQLITE_OMIT_VIRTUALTABLE
  -DSQLITE_OMIT_TRIGGER -DSQLITE_OMIT_WINDOWFUNC -DSQLITE_OMIT_ALTERTABLE -DSQLITE_OMIT_ANALYZE
  -DSQLITE_OMIT_REINDEX -DSQLITE_OMIT_FOREIGN_KEY
  -DSQLITE_OMIT_AUTOVACUUM -DSQLITE_OMIT_DATETIME_FUNCS -DSQLITE_OMIT_EXPLAIN"
SQLITE_OPTS=$(echo $SQLITE_OPTS)

sqlite_chain() {
  log "sqlite3 (amalgamation made with the host compiler)"
  local s; s=$(src sqlite3)
  mkdir -p "$WORK/build/sqlite3"
  (cd "$WORK/build/sqlite3" && "$s/configure" --disable-tcl >"$WORK/logs/sqlite3.log" 2>&1 &&
    make -j "$JOBS" OPTS="$SQLITE_OPTS" sqlite3.c >>"$WORK/logs/sqlite3.log" 2>&1 &&
    emcc $FLAGS $SQLITE_OPTS -c sqlite3.c -o sqlite3.o &&
    emar rcs "$P/lib/libsqlite3.a" sqlite3.o && cp sqlite3.h sqlite3ext.h "$P/include/") ||
    { tail -n 40 "$WORK/logs/sqlite3.log" >&2; log "sqlite3 failed"; return 1; }
  cmake_lib sqlitecpp "$(src sqlitecpp)" -DSQLITECPP_INTERNAL_SQLITE=OFF \
    -DSQLITECPP_RUN_CPPLINT=OFF -DSQLITECPP_RUN_CPPCHECK=OFF -DSQLITECPP_BUILD_EXAMPLES=OFF \
    -DSQLITECPP_BUILD_TESTS=OFF -DSQLITECPP_USE_STACK_PROTECTION=OFF
  cmake_lib box2d "$(src box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
    -DBOX2D_BUILD_DOCS=OFF
}

headers() {
  log "header-only libraries"
  cmake_lib nlohmann_json "$(src nlohmann-json3)" -DJSON_BuildTests=OFF -DJSON_Install=ON
  cmake_lib fmt "$(src fmtlib)" -DFMT_TEST=OFF -DFMT_DOC=OFF
  cmake_lib spdlog "$(src spdlog)" -DSPDLOG_FMT_EXTERNAL=OFF -DSPDLOG_FMT_EXTERNAL_HO=ON -DSPDLOG_BUILD_EXAMPLE=OFF \
    -DSPDLOG_BUILD_TESTS=OFF -DSPDLOG_INSTALL=ON
  cmake_lib cli11 "$(src cli11)" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF \
    -DCLI11_BUILD_DOCS=OFF -DCLI11_PRECOMPILED=OFF
  cp -r "$(src pcg-cpp)/include/." "$P/include/"
}

pids=()
freetype_lib & pids+=($!)
sdl_chain & pids+=($!)
sqlite_chain & pids+=($!)
headers & pids+=($!)
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ $status -eq 0 ] || { log "failed; nothing was kept"; exit 1; }

echo "$EMCC_VERSION" >"$P/compiler.txt"
echo "$(( $(date +%s) - START )) s" >"$P/build-time.txt"
rm -rf "$PREFIX"
mv "$P" "$PREFIX"
touch "$PREFIX/.complete"
log "done in $(cat "$PREFIX/build-time.txt")"
echo "$PREFIX"
