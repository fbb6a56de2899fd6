# Installing like a distribution's game: the executable in games/, the game
# data (source and generated) in share/games/kestrio, the icon, the desktop
# entry, the AppStream metainfo and the manual page where desktops look for
# them; `cpack -G DEB` packs the same tree as two packages (cmake/Packaging.cmake).
include(GNUInstallDirs)

set(KESTRIO_APP_ID io.github.kestrio.Kestrio)
set(KESTRIO_RELEASE_DATE 2026-12-24)  # the date of the release named by PROJECT_VERSION
set(KESTRIO_HOMEPAGE "https://kestrio.github.io" CACHE STRING "Project home page")
set(KESTRIO_SCREENSHOTS "${KESTRIO_HOMEPAGE}/screenshots" CACHE STRING
    "Where docs/screenshots/ is published, for the metainfo")
set(KESTRIO_VCS "https://github.com/kestrio/kestrio" CACHE STRING "The source repository")
set(KESTRIO_BUGTRACKER "${KESTRIO_VCS}/issues" CACHE STRING "Where bugs are reported")
set(KESTRIO_INSTALL_GAMESDIR games CACHE STRING "Where the game's executable installs (below the prefix)")
set(KESTRIO_INSTALL_GAMEDATADIR ${CMAKE_INSTALL_DATADIR}/games/kestrio CACHE STRING
    "Where the game data installs (below the prefix)")
set(KESTRIO_CONTACT "The Kestrio developers <kestrio@example.org>")  # no list address yet
set(KESTRIO_DIST ${CMAKE_SOURCE_DIR}/dist)
set(KESTRIO_DIST_OUT ${CMAKE_BINARY_DIR}/dist)

# The installed game finds its data relative to its own folder, so the tree
# runs from any prefix it is installed or unpacked to.
set(games_dir ${KESTRIO_INSTALL_GAMESDIR})
set(data_dir ${KESTRIO_INSTALL_GAMEDATADIR})
if(NOT IS_ABSOLUTE ${games_dir})
  set(games_dir /prefix/${games_dir})
endif()
if(NOT IS_ABSOLUTE ${data_dir})
  set(data_dir /prefix/${data_dir})
endif()
file(RELATIVE_PATH KESTRIO_INSTALLED_DATA ${games_dir} ${data_dir})
target_compile_definitions(kestrio_game PRIVATE
  KESTRIO_INSTALLED_DATA="${KESTRIO_INSTALLED_DATA}"
  KESTRIO_APP_ID="${KESTRIO_APP_ID}")

# The executable that installs: the game without the build tree's paths.
add_executable(kestrio_installed ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_compile_definitions(kestrio_installed PRIVATE KESTRIO_INSTALLED_COPY)
target_link_libraries(kestrio_installed PRIVATE kestrio_game)
set_target_properties(kestrio_installed PROPERTIES OUTPUT_NAME kestrio RUNTIME_OUTPUT_DIRECTORY ${KESTRIO_DIST_OUT}/bin)

# Manual page from the option table of --help.
add_executable(kestrio_manpage ${CMAKE_SOURCE_DIR}/tools/manpage.cpp ${CMAKE_SOURCE_DIR}/src/app/CommandLine.cpp
               ${CMAKE_SOURCE_DIR}/src/data/CivilDate.cpp)
target_include_directories(kestrio_manpage PRIVATE ${CMAKE_SOURCE_DIR}/src)
find_program(KESTRIO_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${KESTRIO_DIST_OUT}/kestrio.6 ${KESTRIO_DIST_OUT}/kestrio.6.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRIO_DIST_OUT}
  COMMAND kestrio_manpage ${KESTRIO_DIST_OUT}/kestrio.6 ${PROJECT_VERSION} ${KESTRIO_RELEASE_DATE}
          ${KESTRIO_INSTALL_GAMEDATADIR}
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

# The game and its launcher files in one package, the data for all
# architectures in the other.
install(TARGETS kestrio_installed RUNTIME DESTINATION ${KESTRIO_INSTALL_GAMESDIR} COMPONENT game)
# Generated files after the source ones: where both have a file, the build's wins, as when run from the build tree.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${KESTRIO_INSTALL_GAMEDATADIR} COMPONENT data
        PATTERN "*.svg" EXCLUDE)  # sprites ship as the PNGs made from them
install(DIRECTORY ${KESTRIO_GENERATED_ASSETS}/ DESTINATION ${KESTRIO_INSTALL_GAMEDATADIR} COMPONENT data)
install(FILES ${KESTRIO_DIST}/kestrio.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT data)
foreach(size ${KESTRIO_ICON_SIZES})
  install(FILES ${KESTRIO_DIST_OUT}/icons/${size}/kestrio.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT data)
endforeach()
# The launcher runs the game by its full path: games/ is not on every PATH
# (~/.local/games never is). The path is the prefix of the install itself.
install(CODE "
  set(games \"${KESTRIO_INSTALL_GAMESDIR}\")
  if(NOT IS_ABSOLUTE \"\${games}\")
    set(games \"\${CMAKE_INSTALL_PREFIX}/\${games}\")
  endif()
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${KESTRIO_APP_ID}.desktop\")
  message(STATUS \"Installing: \${entry}\")
  file(READ \"${KESTRIO_DIST}/${KESTRIO_APP_ID}.desktop\" text)
  string(REPLACE \"Exec=kestrio\" \"Exec=\${games}/kestrio\" text \"\${text}\")
  file(WRITE \"\${entry}\" \"\${text}\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")
  " COMPONENT game)
install(FILES ${KESTRIO_DIST_OUT}/${KESTRIO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${KESTRIO_DIST_OUT}/kestrio.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)

# Each package carries the copyright and the changelog in its own doc folder.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE KESTRIO_LICENSE_TEXT)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" KESTRIO_LICENSE_TEXT "${KESTRIO_LICENSE_TEXT}")
string(REGEX REPLACE "\n+$" "" KESTRIO_LICENSE_TEXT "${KESTRIO_LICENSE_TEXT}")
string(REPLACE "\n\n" "\n.\n" KESTRIO_LICENSE_TEXT "${KESTRIO_LICENSE_TEXT}")
string(REPLACE "\n" "\n " KESTRIO_LICENSE_TEXT " ${KESTRIO_LICENSE_TEXT}")
configure_file(${KESTRIO_DIST}/copyright.in ${KESTRIO_DIST_OUT}/copyright @ONLY)
foreach(component game data)
  set(package kestrio)
  if(component STREQUAL "data")
    set(package kestrio-data)
  endif()
  install(FILES ${KESTRIO_DIST_OUT}/copyright ${KESTRIO_DIST_OUT}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

include(${CMAKE_SOURCE_DIR}/cmake/Hardening.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/Packaging.cmake)
