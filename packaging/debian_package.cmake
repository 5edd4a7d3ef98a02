# `make package`: a Debian package of the built tree, made by CPack's DEB generator.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vellaro maintainers")
set(CPACK_PACKAGE_CONTACT
    "Vellaro maintainers <maintainers@users.noreply.c-seed-8e69ee82.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editorial system for small static web sites")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders made while staging get these whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://example.org/vellaro)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What the program runs beyond its linked libraries (found by dpkg-shlibdeps): the ftp client of
# F12. Without a secret service passwords last one run only; without a Hunspell dictionary the
# value box checks no spelling.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tnftp | ftp")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gnome-keyring | kwalletmanager, xdg-utils, hunspell-en-us | hunspell-dictionary")
# The summary above comes first; CPack indents these lines and marks the blank ones.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vellaro keeps everything about one or more small web sites in one
compilation file: the sites with their FTP access, their pages with
HTML templates, and per page its item types, attributes and items.

Pages are built by filling templates that carry marker comments, previewed
in the browser, and uploaded by FTP, FTPS or SFTP, changed files only.

The package holds the window program vellaro and the command-line
companion vellaro-cli, which builds, converts, imports into and publishes
compilations from scripts.")

include(CPack)
