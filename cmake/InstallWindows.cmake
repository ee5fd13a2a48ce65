# The Windows package: a ZIP with the two programs at its top, the tables in
# doom\, heretic\ and hexen\, the sample WAD, a README of its own for
# Windows users and the licence, both as DOS text, and the picture of a page.
install(TARGETS veskar veskarhx RUNTIME DESTINATION .)
foreach(game doom heretic hexen)
  install(FILES data/${game}/veskar3x.dat DESTINATION ${game})
endforeach()
install(FILES data/sample/sample.wad doc/all-levels-freedoom2.png DESTINATION .)
if(TARGET samplePk3)
  install(FILES ${sample_pk3} DESTINATION .)
endif()

# README.txt (doc/README-windows.txt) and LICENSE.txt with CR LF line ends,
# made again when their sources change.
foreach(pair "doc/README-windows.txt:README.txt" "LICENSE:LICENSE.txt")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
  file(READ ${PROJECT_SOURCE_DIR}/${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/${target} "${text}")
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "veskar-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
