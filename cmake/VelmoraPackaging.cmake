# Installing and packaging.
#
# The Debian package installs the bundle under /opt/velmora/Velmora.app, a
# desktop entry for the application menus and the icon; CPack makes it, and
# dpkg-shlibdeps finds the libraries the program needs. The release archive is
# put together by scripts/package from the built tree.
set(VELMORA_INSTALL_BUNDLE opt/velmora/Velmora.app)
install(TARGETS Velmora velmora-fetch RUNTIME DESTINATION ${VELMORA_INSTALL_BUNDLE})
install(DIRECTORY ${VELMORA_BUNDLE_RESOURCES}/ DESTINATION ${VELMORA_INSTALL_BUNDLE}/Resources
        PATTERN ".keep" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/resources/linux/velmora.desktop DESTINATION usr/share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/images/VelmoraLarge.png
        DESTINATION usr/share/icons/hicolor/256x256/apps RENAME velmora.png)

# Installing does not build everything first (tests, benchmarks): whoever
# packages builds the program (scripts/package does).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configurable strip of small tools at the top of the screen")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora puts an application switcher, a quick launcher, a clock with calendar and alarms, a volume control, list menus and action buttons into a strip at the top of the screen or into a floating control strip.")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Corvane <velmora@corvane.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.corvane.com/velmora/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's X11 platform plugin comes with libqt6gui6 and its SVG plugins with
# libqt6svg6, both found in the executable. Sounds play through the sound
# server's libcanberra module, icons come from the desktop's icon theme.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcanberra-pulse, adwaita-icon-theme, fonts-dejavu-core")
include(CPack)
