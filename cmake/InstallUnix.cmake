# The installed tree on Linux (and the .deb, which installs it under /usr).
include(GNUInstallDirs)
install(TARGETS veskar veskarhx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/doom/veskar3x.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/veskar/doom)
install(FILES data/hexen/veskar3x.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/veskar/hexen)
install(FILES data/heretic/veskar3x.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/veskar/heretic)
install(FILES data/sample/sample.wad DESTINATION ${CMAKE_INSTALL_DATADIR}/veskar)
# The manual page names the installed files, so it is made at install time,
# for the prefix given then; veskarhx.1 is the same page under its own name.
install(CODE "
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(datadir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  set(docdir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/doc/veskar.1.in\" \"${PROJECT_BINARY_DIR}/doc/veskar.1\" @ONLY)
")
install(FILES ${PROJECT_BINARY_DIR}/doc/veskar.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/doc/veskar.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 RENAME veskarhx.1)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_FILE_NAME "veskar_${PROJECT_VERSION}_amd64")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The veskar authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "count and value the things of Doom-engine levels per skill")
set(CPACK_PACKAGE_DESCRIPTION "veskar and veskarhx read the things of a level of a WAD file (Doom, Hexen or UDMF
 format), count them per skill group, value them with a definition table and
 write a listing, a level report and a summary; with /A every level of the WAD,
 with WAD-wide tables and a page of charts.")
include(CPack)
