list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestruneCheatManagerTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OnlineFunctionLibraryTests.cpp
)
