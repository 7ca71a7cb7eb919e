list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_SubsystemActor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_SubsystemBackedByRepActor.cpp)
