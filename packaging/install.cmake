# `cmake --install`: the program, its game data, the desktop menu entry with its icon (the window's own),
# the AppStream metainfo and the man page.
install(TARGETS pellomar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pellomar/data)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pellomar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/art/startup/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME pellomar.svg)
configure_file(${CMAKE_SOURCE_DIR}/packaging/pellomar.metainfo.xml ${CMAKE_BINARY_DIR}/pellomar.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/pellomar.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
configure_file(${CMAKE_SOURCE_DIR}/packaging/pellomar.1 ${CMAKE_BINARY_DIR}/pellomar.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/pellomar.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
