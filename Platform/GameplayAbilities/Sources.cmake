list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AbilitySystemComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbilitySystemGlobals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayAbility.cpp
)
