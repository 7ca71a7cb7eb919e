list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AbilityAsync.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbilitySystemComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbilitySystemComponentEffects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbilitySystemComponent_Net.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbilitySystemGlobals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbilityTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ActiveGameplayEffectsContainer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AngelscriptAbilitySystemComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AttributeSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayAbility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayAbilityTargetTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayEffect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayEffectAggregator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayEffectComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayEffectTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayPrediction.cpp
)
