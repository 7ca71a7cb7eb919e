list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_QuestAsset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_QuestReplicationActor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_QuestStateSubsystem.cpp
)
