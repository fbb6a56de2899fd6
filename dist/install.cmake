# Installing like a desktop game: the binary, the game data (source and
# generated) in share/kestrio, the icon, the desktop entry, the AppStream
# metainfo and the manual page; `cpack -G DEB` packs the same tree.
include(GNUInstallDirs)

set(KESTRIO_APP_ID io.github.kestrio.Kestrio)
set(KESTRIO_RELEASE_DATE 2026-12-24)  # the date of the release named by PROJECT_VERSION
set(KESTRIO_HOMEPAGE "https://kestrio.github.io" CACHE STRING "Project home page")
set(KESTRIO_SCREENSHOTS "${KESTRIO_HOMEPAGE}/screenshots" CACHE STRING
    "Where docs/screenshots/ is published, for the metainfo")
set(KESTRIO_DIST ${CMAKE_SOURCE_DIR}/dist)
set(KESTRIO_DIST_OUT ${CMAKE_BINARY_DIR}/dist)

# Manual page from the option table of --help.
add_executable(kestrio_manpage ${CMAKE_SOURCE_DIR}/tools/manpage.cpp ${CMAKE_SOURCE_DIR}/src/app/CommandLine.cpp)
target_include_directories(kestrio_manpage PRIVATE ${CMAKE_SOURCE_DIR}/src)
find_program(KESTRIO_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${KESTRIO_DIST_OUT}/kestrio.6 ${KESTRIO_DIST_OUT}/kestrio.6.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRIO_DIST_OUT}
  COMMAND kestrio_manpage ${KESTRIO_DIST_OUT}/kestrio.6 ${PROJECT_VERSION} ${KESTRIO_RELEASE_DATE}
  COMMAND ${KESTRIO_GZIP} -9nkf ${KESTRIO_DIST_OUT}/kestrio.6
  DEPENDS kestrio_manpage
  COMMENT "Manual page kestrio.6"
  VERBATIM)

# Icon: the SVG as it is, PNGs at the usual launcher sizes.
find_program(KESTRIO_RSVG_CONVERT rsvg-convert REQUIRED)
set(KESTRIO_ICON_SIZES 48 64 128 256)
set(KESTRIO_ICON_PNGS "")
foreach(size ${KESTRIO_ICON_SIZES})
  set(png ${KESTRIO_DIST_OUT}/icons/${size}/kestrio.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRIO_DIST_OUT}/icons/${size}
    COMMAND ${KESTRIO_RSVG_CONVERT} --format=png --width=${size} --height=${size} --output=${png} ${KESTRIO_DIST}/kestrio.svg
    DEPENDS ${KESTRIO_DIST}/kestrio.svg
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND KESTRIO_ICON_PNGS ${png})
endforeach()

configure_file(${KESTRIO_DIST}/${KESTRIO_APP_ID}.metainfo.xml.in ${KESTRIO_DIST_OUT}/${KESTRIO_APP_ID}.metainfo.xml @ONLY)

# The package's changelog, compressed as Debian keeps it.
add_custom_command(
  OUTPUT ${KESTRIO_DIST_OUT}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRIO_DIST_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy ${KESTRIO_DIST}/changelog ${KESTRIO_DIST_OUT}/changelog
  COMMAND ${KESTRIO_GZIP} -9nf ${KESTRIO_DIST_OUT}/changelog
  DEPENDS ${KESTRIO_DIST}/changelog
  VERBATIM)

# Part of a full build, not of `--target kestrio`.
add_custom_target(kestrio_dist ALL DEPENDS ${KESTRIO_DIST_OUT}/kestrio.6.gz ${KESTRIO_DIST_OUT}/changelog.gz ${KESTRIO_ICON_PNGS})

install(TARGETS kestrio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Generated files after the source ones: where both have a file, the build's wins, as when run from the build tree.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrio
        PATTERN "*.svg" EXCLUDE)  # sprites ship as the PNGs made from them
install(DIRECTORY ${KESTRIO_GENERATED_ASSETS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrio)
install(FILES ${KESTRIO_DIST}/kestrio.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${KESTRIO_ICON_SIZES})
  install(FILES ${KESTRIO_DIST_OUT}/icons/${size}/kestrio.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${KESTRIO_DIST}/${KESTRIO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KESTRIO_DIST_OUT}/${KESTRIO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KESTRIO_DIST_OUT}/kestrio.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${KESTRIO_DIST_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian package. Depends lists what the binary loads at run time (check
# with `dpkg -I` and `ldd`), never the -dev packages of the build.
set(CPACK_PACKAGE_NAME kestrio)
set(CPACK_PACKAGE_VENDOR "The Kestrio developers")
set(CPACK_PACKAGE_CONTACT "The Kestrio developers <kestrio@example.org>")  # no list address yet
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "motorcycle traffic racing game")
set(CPACK_PACKAGE_DESCRIPTION
    "Ride a motorcycle down an endless multi-lane highway full of traffic,\nweaving between cars and trucks as fast as you dare: a career of\nmissions, an Endless mode for score, bikes to buy and upgrade.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${KESTRIO_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Versions as dpkg-shlibdeps gives them on Debian 12; SDL opens libEGL itself
# and the interface font is read from fonts-dejavu-core.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11), libsdl2-2.0-0 (>= 2.0.12), libsdl2-image-2.0-0 (>= 2.0.5), \
libsdl2-ttf-2.0-0 (>= 2.0.18), libgles2, libegl1, libopenal1 (>= 1.14), libsqlite3-0 (>= 3.20.0), \
libnotify4 (>= 0.7.0), libglib2.0-0 (>= 2.24.0), fonts-dejavu-core")
set(CPACK_GENERATOR DEB)
include(CPack)
