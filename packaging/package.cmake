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
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "Golden Reels developers <maintainers@users.noreply.c-seed-5330fc1f.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Casino slot machines played with virtual coins")
set(CPACK_PACKAGE_DESCRIPTION "A lobby of slot machines (a five-reel machine with free spins and a
 pick game, and a cascading gem machine) played with virtual coins that have no cash value.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the game links, found by dpkg-shlibdeps, and the font it draws its text in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
