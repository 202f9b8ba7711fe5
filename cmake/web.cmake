# The browser build (emscripten): the libraries come from the prefix that tools/web/build_libs.sh
# fills (passed as CMAKE_PREFIX_PATH), every C++ file is compiled with exceptions on, and the page
# is made by the golden-reels-web target (src/CMakeLists.txt).
if(NOT CMAKE_PREFIX_PATH)
  message(FATAL_ERROR "the browser build needs CMAKE_PREFIX_PATH set to the web libraries' folder "
    "(./dev web builds them)")
endif()
list(GET CMAKE_PREFIX_PATH 0 SLOTS_WEB_PREFIX)

# The JSON parser and the store report errors by exceptions, which emscripten leaves off by
# default. The browser's own (wasm) exceptions cost far less code than emscripten's emulated ones;
# the libraries are built the same way (tools/web/build_libs.sh).
add_compile_options(-fwasm-exceptions "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")
add_link_options(-fwasm-exceptions)
# Every byte is downloaded: optimise the release build for size.
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")
# The browser's libc++ has coroutines only under std::experimental (platform/coroutine.h).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

# The SDL libraries as one target, by file: a -l flag would send emcc to its own ports.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
set(_web_libs SDL2_mixer SDL2_ttf freetype SDL2_image SDL2)
set(_web_lib_files "")
foreach(lib ${_web_libs})
  set(file "${SLOTS_WEB_PREFIX}/lib/lib${lib}.a")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "the web libraries' folder ${SLOTS_WEB_PREFIX} has no lib${lib}.a")
  endif()
  list(APPEND _web_lib_files "${file}")
endforeach()
set_target_properties(PkgConfig::SDL2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${SLOTS_WEB_PREFIX}/include;${SLOTS_WEB_PREFIX}/include/SDL2"
  INTERFACE_LINK_LIBRARIES "${_web_lib_files}")
