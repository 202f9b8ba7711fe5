# The desktop package (./dev package): `cpack -G DEB` in a release build makes golden-reels_*.deb
# with the golden-reels command, the assets under /usr/share/golden-reels, a menu entry and icon.
install(TARGETS slots RUNTIME DESTINATION lib/golden-reels)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/golden-reels.sh DESTINATION bin RENAME golden-reels)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION share/golden-reels/assets
  PATTERN README.md EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/golden-reels.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/assets/pictures/ui/coin.svg
  DESTINATION share/icons/hicolor/scalable/apps RENAME golden-reels.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME golden-reels)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The version with the commit is worked out when the package is made (package_version.cmake).
set(CPACK_SLOTS_BASE_VERSION ${PROJECT_VERSION})
set(CPACK_SLOTS_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/package_version.cmake)
set(CPACK_PACKAGE_CONTACT "Golden Reels developers <maintainers@users.noreply.c-seed-5330fc1f.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Casino slot machines played with virtual coins")
set(CPACK_PACKAGE_DESCRIPTION "A lobby of slot machines (a five-reel machine with free spins and a
 pick game, and a cascading gem machine) played with virtual coins that have no cash value.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the game links, by the package names that Debian 12 and Ubuntu 24.04 share
# (the oldest versions the game was built against), and the font it draws its text in. Written out
# rather than found by dpkg-shlibdeps, which would name this machine's packages and versions; the
# package's test checks that every library the game needs is covered. spdlog is compiled in
# (its library's soname differs between the two), fmt is libfmt9 on both. The report command's
# spreadsheet writer comes as libxlsxwriter4, which has no static library to compile in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1, \
libsdl2-2.0-0 (>= 2.0.12), libsdl2-image-2.0-0 (>= 2.0.5), libsdl2-ttf-2.0-0 (>= 2.0.15), \
libsdl2-mixer-2.0-0 (>= 2.0.4), libbox2d2 (>= 2.4.1), libsqlite3-0 (>= 3.7.15), \
libfmt9 (>= 9.1.0), libxlsxwriter4 (>= 1.1.4), fonts-dejavu-core")
include(CPack)
