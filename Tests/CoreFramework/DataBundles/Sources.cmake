list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/LocalizationAndLoreTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharacterQuestBundleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuestReplicationTests.cpp
)
