list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GeneralLibraryTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptMixinLibraryTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryNeutralValueTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePlayerControllerLibraryTests.cpp
)
