list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SlowTaskTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameStateComponentTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InventoryTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogueSceneTests.cpp
)
