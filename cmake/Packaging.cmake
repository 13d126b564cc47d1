# The Debian package, made by CPack from the install rules in Install.cmake (scripts/package.sh runs it).
if(NOT (UNIX AND NOT APPLE))
    return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hostrune)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Hostrune developers")
set(CPACK_PACKAGE_CONTACT "Hostrune developers <hostrune@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Remote Desktop connections to many Windows servers from one list")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Hostrune is for administrators who look after many Windows servers over Remote
Desktop. It keeps every host, with its address, user name and password, in one
enciphered file and connects to a host with a double-click through FreeRDP,
which gets the password on a pipe. It shows which hosts answer on their port,
imports hosts in bulk from a text file, says why a connection failed, and
carries a ping, a port probe and IP look-ups.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are the packages of the libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is loaded on the first HTTP request rather than linked, so dpkg-shlibdeps cannot see it (7.85 brought the
# protocol options the requests set).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")
# Connections need FreeRDP's client, and Qt's own buttons and dialogs read Chinese only with Qt's translations; the
# rest of the program works without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "freerdp2-x11, qt6-translations-l10n")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_HOSTRUNE_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake)
# Installed with DESTDIR, so the prefix the install scripts see (and the manual page names) is /usr itself, whatever
# the build's own install prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# CPack installs what was built and builds nothing itself, so the package test can run beside the other tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
