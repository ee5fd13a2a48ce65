# The installed tree on Linux (and the .deb, which installs it under /usr).
include(GNUInstallDirs)
install(TARGETS veskar veskarhx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/doom/veskar3x.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/veskar/doom)
install(FILES data/hexen/veskar3x.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/veskar/hexen)
install(FILES data/heretic/veskar3x.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/veskar/heretic)
install(FILES data/sample/sample.wad DESTINATION ${CMAKE_INSTALL_DATADIR}/veskar)
if(TARGET samplePk3)
  install(FILES ${sample_pk3} DESTINATION ${CMAKE_INSTALL_DATADIR}/veskar)
endif()
# The manual page names the installed files, so it is made at install time,
# for the prefix given then, and compressed as Debian's policy wants it (gzip
# -9n: the same bytes every time); veskarhx.1 is the same page under its own
# name. The changelog is compressed the same way.
install(CODE "
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(datadir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  set(docdir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/doc/veskar.1.in\" \"${PROJECT_BINARY_DIR}/doc/veskar.1\" @ONLY)
  execute_process(COMMAND gzip -9nf \"${PROJECT_BINARY_DIR}/doc/veskar.1\" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND gzip -9nc \"${PROJECT_SOURCE_DIR}/doc/debian/changelog\"
                  OUTPUT_FILE \"${PROJECT_BINARY_DIR}/doc/changelog.gz\" COMMAND_ERROR_IS_FATAL ANY)
")
install(FILES ${PROJECT_BINARY_DIR}/doc/veskar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/doc/veskar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 RENAME veskarhx.1.gz)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's picture, where its link points.
install(FILES doc/all-levels-freedoom2.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)
# The licence, in Debian's machine-readable copyright format.
install(FILES doc/debian/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_FILE_NAME "veskar_${PROJECT_VERSION}_amd64")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The veskar authors <veskar@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "count and value the things of Doom-engine levels per skill")
# CPack puts one space before each line of the description, as Debian's
# policy wants it: the lines here start with none.
set(CPACK_PACKAGE_DESCRIPTION "veskar and veskarhx read the things of a level of a WAD file or PK3
archive (Doom, Hexen or UDMF format), count them per skill group in single
play, cooperative play, deathmatch or one Hexen class, value them with a
definition table (and a DEHACKED patch) and write a listing, a level report
and a summary; with /A every level, with WAD-wide tables and a page of
charts.")
include(CPack)
