# Two Debian packages, as distributions ship games: `kestrio` (the executable
# and its launcher files, for one architecture) and `kestrio-data` (the game
# data and icons, for all), always at the same version.
# `cd build && cpack -G DEB` writes both.
set(CPACK_PACKAGE_NAME kestrio)
set(CPACK_PACKAGE_VENDOR "The Kestrio developers")
set(CPACK_PACKAGE_CONTACT ${KESTRIO_CONTACT})
set(CPACK_PACKAGE_HOMEPAGE_URL ${KESTRIO_HOMEPAGE})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(about
    "Ride a motorcycle down an endless multi-lane highway full of traffic,\nweaving between cars and trucks as fast as you dare: a career of\nmissions, an Endless mode for score, bikes to buy and upgrade.")
set(CPACK_DEBIAN_GAME_PACKAGE_NAME kestrio)
# Each package's first line is its synopsis.
set(CPACK_DEBIAN_GAME_DESCRIPTION "motorcycle traffic racing game\n${about}")
# The libraries it links come from dpkg-shlibdeps; these are what it opens
# while running: libEGL (SDL loads it), the Mesa driver behind EGL and GLES,
# the interface font and its data.
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
    "kestrio-data (= ${PROJECT_VERSION}), libegl1, libgl1-mesa-dri, fonts-dejavu-core")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME kestrio-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_DESCRIPTION
    "motorcycle traffic racing game (data)\n${about}\n.\nThis package holds the game's models, sounds, pictures and content.")

include(CPack)
