list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GameplayInteractionsTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayInteractionStateTreeSchema.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayInteractionSmartObjectBehaviorDefinition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayInteractionContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AITask_SmartObjectInteractionBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AITask_UseGameplayInteraction.cpp
)
