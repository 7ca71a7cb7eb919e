list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BehaviorTreeTestNodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BehaviorTreeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BlackboardTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BehaviorTreeAssetTest.cpp
)
