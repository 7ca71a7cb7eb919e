list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_DebugTextInWorldSubsystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_DebugTextInWorldSubsystemActor.cpp
)
