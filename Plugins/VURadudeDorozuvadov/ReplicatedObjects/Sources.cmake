list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_ReplicatedObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_ObjectReplicationManager.cpp)
