# The Windows package: a ZIP with the two programs at its top, the tables in
# doom\, heretic\ and hexen\, the sample WAD, the README as DOS text and the
# licence.
install(TARGETS veskar veskarhx RUNTIME DESTINATION .)
foreach(game doom heretic hexen)
  install(FILES data/${game}/veskar3x.dat DESTINATION ${game})
endforeach()
install(FILES data/sample/sample.wad DESTINATION .)

# README.txt: the README with CR LF line ends, made again when it changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(REPLACE "\r\n" "\n" readme "${readme}")
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${readme}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REPLACE "\n" "\r\n" licence "${licence}")
file(WRITE ${PROJECT_BINARY_DIR}/LICENSE.txt "${licence}")
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "veskar-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
