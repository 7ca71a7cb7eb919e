list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SubsystemCollection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldSubsystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameInstanceSubsystem.cpp
)
