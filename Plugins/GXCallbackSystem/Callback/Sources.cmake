list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/InstancedStruct.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CallbackSubsystem.cpp
)
