list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AbilitySystemComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbilitySystemComponentEffects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ActiveGameplayEffectsContainer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AttributeSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbilitySystemGlobals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayAbility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayEffect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayEffectAggregator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayEffectComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayEffectTypes.cpp
)
