list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePerformanceDebugMenu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePerformanceFunctionLibrary.cpp
)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/KestruneMemoryDebugCommands.cpp)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/KestrunePerformanceDisplay.cpp)
