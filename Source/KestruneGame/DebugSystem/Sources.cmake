list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestruneDebugFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneDebugMenuFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneDebugMenuSubsystem.cpp
)
