list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestruneEditorNavSystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneEditorNavSystemProbes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneTraceTester.cpp)
