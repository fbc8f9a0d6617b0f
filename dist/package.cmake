# The Debian package, built by CPack from the install rules of dist/CMakeLists.txt:
#   cmake --build build --target package     (or: cd build && cpack -G DEB)
# gives build/tinctra_<version>_<arch>.deb. Included from the top-level list, after
# every install rule.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tinctra)
set(CPACK_PACKAGE_VENDOR "Tinctra Project")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TINCTRA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TINCTRA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "colour probe: shows the colour under the mouse pointer
Tinctra is a small colour probe for the X desktop. Press the mouse button on
the arrow in its window and drag the pointer anywhere on the screen, over
other programs too: ten times a second Tinctra shows the pointer's position
and the colour of the pixel under it, as red, green and blue values in
decimal or as six hexadecimal digits, with three bars and a swatch.")
# The shared libraries (X, Xft, fontconfig, ...) come from dpkg-shlibdeps. Named here:
# the font the dialogs are drawn in, and the icon theme whose index lets menus find
# the icon (a minimal system has none).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, hicolor-icon-theme")

include(CPack)
