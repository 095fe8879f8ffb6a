# `cpack -G DEB` in the build folder: one kestrel package for /usr, its library
# dependencies worked out by dpkg-shlibdeps.

set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VENDOR "The Kestrel developers")
set(CPACK_PACKAGE_CONTACT "The Kestrel developers <dev@kestrel.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up and test serial-bus servos through a controller board")
# Lines of at most 79 characters (80 with the space the control file puts before
# each): package tools show them as they stand.
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrel talks over a USB serial port to a controller board, which runs each
command on its servo bus. It reads a servo's settings and live values into one
window, checks and writes settings, drives the position with a dial and reboots
or resets the servo. A live monitor plots the live values, a packet log lists
every frame, snapshots keep, compare and restore settings, and a check-up
sweeps the servo and judges its health. kestrel-cli does the same work from
scripts and terminals; kestrel-sim, a simulated controller board, lets you try
it all without hardware.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://kestrel.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins Qt loads at run time, which dpkg-shlibdeps cannot see: the SVG icon engine
# comes with libqt6svg6 (linked, so found); the X11 platform plugin with libqt6gui6.
# Qt's translations give its own dialogs (file dialogs, the buttons of questions) the
# language the user chose; without them those stay English and all else works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, hicolor-icon-theme")
# No Suggests: the one program it could name, ModemManager, is what the udev rules
# keep away from the adapters.
# udev applies the rules at once on install and forgets them on removal.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/postinst ${CMAKE_CURRENT_LIST_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
