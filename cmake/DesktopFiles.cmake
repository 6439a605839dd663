# How Linux desktops find the window program: its desktop entry, its icon at the sizes
# they look for, and the AppStream metainfo that software centres show.
if(WIN32 OR NOT TARGET Bramblecourt)
    return()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/resources/${BRAMBLECOURT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon is named as the desktop entry is: bramblecourt.png is the game's to ship.
install(FILES ${PROJECT_SOURCE_DIR}/resources/bramblecourt.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME ${BRAMBLECOURT_APP_ID}.png)
install(FILES ${PROJECT_SOURCE_DIR}/resources/bramblecourt-256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME ${BRAMBLECOURT_APP_ID}.png)

# AppStream wants screenshots on the web: the one in docs/, published beside the home page.
set(BRAMBLECOURT_SCREENSHOT_URL ${BRAMBLECOURT_HOMEPAGE}/window-linux.png)
configure_file(${PROJECT_SOURCE_DIR}/resources/${BRAMBLECOURT_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/package/${BRAMBLECOURT_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/${BRAMBLECOURT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
