# What `cmake --install` puts on a machine: the two programs, the demo game,
# a manual page for each, a desktop entry that opens ".rpg" files, the MIME
# type those files carry and the icon. Everything installed is listed in the
# build folder's install_manifest.txt, which `make uninstall` reads.
include(GNUInstallDirs)

install(TARGETS veldante vdkit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/demo.rpg DESTINATION ${CMAKE_INSTALL_DATADIR}/veldante)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/veldante.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/vdkit.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/veldante.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/veldante-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME veldante.xml)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icon/veldante.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icon/veldante-mime.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/mimetypes
        RENAME application-x-veldante-game.png)
