# What an installed copy holds besides the programs and their manual pages, and the packages
# CPack makes from it: a Debian package on Linux, a zip for Windows.
#   cmake --build build --target package            bramblecourt-money-patcher_VERSION_amd64.deb
#   cmake --build build-windows --target package    bramblecourt-money-patcher-VERSION-windows-x64.zip
# (script/package builds both from clean build folders.)

# A name of its own, not the game's: a package of the game itself may be called bramblecourt,
# and this one must install beside it. It neither provides nor conflicts with that name.
set(CPACK_PACKAGE_NAME bramblecourt-money-patcher)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Bramblecourt money patcher contributors")
set(CPACK_PACKAGE_CONTACT ${BRAMBLECOURT_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL ${BRAMBLECOURT_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "raise the money in a Bramblecourt save game")
# Lines short enough for an 80-column terminal, as Debian's tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "A small desktop utility for the game Bramblecourt. Type the amount of money"
    "the game shows, click GO and pick the save file: every place where that"
    "amount is stored as a 4-byte little-endian integer, at any byte offset,"
    "becomes 99999999, and a message says whether the amount was found."
    ""
    "A failed save leaves the file as it was: the new bytes normally replace it"
    "only once they are complete and on disk, and owner, permissions and links"
    "are kept. The moneypatch command does the same from a terminal or a script,"
    "and can look before it writes, keep a backup, and narrow the places down"
    "with an older copy of the save."
    ""
    "An amount that stands in more than 16 places of the save (0, or a small"
    "count) is not written without asking, and the last patch can be undone"
    "from the window's menu until the window is closed.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Only binary packages: the source is the repository.
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
    # The zip: the two programs with a read-me and the license, both with Windows line ends
    # so Notepad shows them as written.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x64)
    foreach(text IN ITEMS "resources/windows-readme.txt.in;README.txt" "LICENSE;LICENSE.txt")
        list(GET text 0 source)
        list(GET text 1 name)
        configure_file(${PROJECT_SOURCE_DIR}/${source} ${CMAKE_BINARY_DIR}/package/${name}.lf @ONLY)
        file(READ ${CMAKE_BINARY_DIR}/package/${name}.lf content)
        string(REPLACE "\n" "\r\n" content "${content}")
        file(WRITE ${CMAKE_BINARY_DIR}/package/${name}.crlf "${content}")
        configure_file(${CMAKE_BINARY_DIR}/package/${name}.crlf ${CMAKE_BINARY_DIR}/package/${name} COPYONLY)
        install(FILES ${CMAKE_BINARY_DIR}/package/${name} DESTINATION .)
    endforeach()
else()
    set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

    # The copyright file in Debian's machine-readable format, its license text taken from
    # LICENSE. Debian calls the MIT license "Expat".
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
    string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" license "${license}")
    string(STRIP "${license}" license)
    string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
    string(REPLACE "\n" "\n " license "${license}")
    set(BRAMBLECOURT_LICENSE_TEXT " ${license}")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/debian-copyright.in ${CMAKE_BINARY_DIR}/package/copyright @ONLY)

    # The changelog, compressed as Debian's policy wants. A version without a Debian revision
    # makes a native package, whose changelog is changelog.gz.
    execute_process(COMMAND date -u -R -d "${BRAMBLECOURT_RELEASE_DATE} 12:00"
                    OUTPUT_VARIABLE BRAMBLECOURT_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/debian-changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
    add_custom_command(
        OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
        COMMAND gzip -9n --force --keep ${CMAKE_BINARY_DIR}/package/changelog
        DEPENDS ${CMAKE_BINARY_DIR}/package/changelog
        VERBATIM)
    add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
    # The read-me too, where Debian's users look for it; it is small enough to stay readable
    # without unpacking.
    install(FILES ${CMAKE_BINARY_DIR}/package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
                  ${PROJECT_SOURCE_DIR}/README.md
            DESTINATION ${doc_dir})

    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BRAMBLECOURT_MAINTAINER})
    # The desktop's own file chooser instead of Qt's widget dialog: GTK's, and the desktop
    # portal's (Flatpak-style desktops, KDE).
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
        "qt6-gtk-platformtheme, qt6-xdgdesktopportal-platformtheme")
    # Directories as Debian's policy wants them, whatever the umask of the build.
    set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

include(CPack)
