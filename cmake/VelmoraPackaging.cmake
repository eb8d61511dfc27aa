# Installing and packaging.
#
# The Debian package installs the bundle under /opt/velmora/Velmora.app, the
# command /usr/bin/velmora (a link to the bundle's program), its manual page,
# a desktop entry for the application menus, the AppStream metainfo, the
# icons at every size, and the copyright, changelog and lintian overrides;
# CPack makes it, and dpkg-shlibdeps finds the libraries the program needs.
# The release archive is put together by scripts/package from the built tree.
set(VELMORA_INSTALL_BUNDLE opt/velmora/Velmora.app)
set(linux_files ${CMAKE_SOURCE_DIR}/resources/linux)
# The shipped programs resolve their symbols at start and keep the relocation
# tables read-only (Debian's hardening).
target_link_options(Velmora PRIVATE LINKER:-z,relro,-z,now)
target_link_options(velmora-fetch PRIVATE LINKER:-z,relro,-z,now)
set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
install(TARGETS Velmora velmora-fetch RUNTIME DESTINATION ${VELMORA_INSTALL_BUNDLE})
install(DIRECTORY ${VELMORA_BUNDLE_RESOURCES}/ DESTINATION ${VELMORA_INSTALL_BUNDLE}/Resources
        PATTERN ".keep" EXCLUDE)
file(MAKE_DIRECTORY ${packaging_dir})
file(CREATE_LINK /${VELMORA_INSTALL_BUNDLE}/Velmora ${packaging_dir}/velmora SYMBOLIC)
install(FILES ${packaging_dir}/velmora DESTINATION usr/bin)
install(FILES ${linux_files}/velmora.desktop DESTINATION usr/share/applications)
install(FILES ${linux_files}/com.corvane.velmora.metainfo.xml DESTINATION usr/share/metainfo)
install(DIRECTORY ${linux_files}/icons/hicolor DESTINATION usr/share/icons)

# The manual page (its version filled in) and the changelog, compressed as
# Debian wants them: gzip -9 without a name or time stamp.
configure_file(${linux_files}/velmora.1.in ${packaging_dir}/velmora.1 @ONLY)
add_custom_command(OUTPUT ${packaging_dir}/velmora.1.gz
                   COMMAND gzip -9nc ${packaging_dir}/velmora.1 > ${packaging_dir}/velmora.1.gz
                   DEPENDS ${packaging_dir}/velmora.1 VERBATIM)
add_custom_command(OUTPUT ${packaging_dir}/changelog.gz
                   COMMAND gzip -9nc ${linux_files}/changelog > ${packaging_dir}/changelog.gz
                   DEPENDS ${linux_files}/changelog VERBATIM)
add_custom_target(ve_packaging_files ALL DEPENDS ${packaging_dir}/velmora.1.gz ${packaging_dir}/changelog.gz)
# The packaging builds only the programs; they bring these along.
add_dependencies(Velmora ve_packaging_files)
install(FILES ${packaging_dir}/velmora.1.gz DESTINATION usr/share/man/man1)
install(FILES ${linux_files}/copyright ${packaging_dir}/changelog.gz DESTINATION usr/share/doc/velmora)
install(FILES ${linux_files}/lintian-overrides DESTINATION usr/share/lintian/overrides RENAME velmora)

# Installing does not build everything first (tests, benchmarks): whoever
# packages builds the program (scripts/package does).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configurable strip of small tools at the top of the screen")
# The long description, in lines under 80 characters (the summary goes first).
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora puts an application switcher, a quick launcher, a clock with calendar
and alarms, a volume control, list menus and action buttons into a strip at
the top of the screen or into a floating control strip.

Command-line actions (velmora --toggle-hide, --show-launcher, ...) serve the
key bindings of a window manager or compositor.")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Corvane <velmora@corvane.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.corvane.com/velmora/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at the first sound rather than linked, so the library scan does not
# see it: named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcanberra0")
# Qt's X11 platform plugin comes with libqt6gui6 and its SVG plugins with
# libqt6svg6, both found in the executable. Sounds play through the sound
# server's libcanberra module, icons come from the desktop's icon theme.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcanberra-pulse, adwaita-icon-theme, fonts-dejavu-core")
include(CPack)
