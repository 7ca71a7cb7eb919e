list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BehaviorTreeTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BlackboardKeyType.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BlackboardData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BlackboardComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BTNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BTCompositeNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BTTaskNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BehaviorTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BehaviorTreeComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Tasks/BTTask_BlackboardBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Tasks/BTTask_BlueprintBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Tasks/BTTask_Wait.cpp
)
