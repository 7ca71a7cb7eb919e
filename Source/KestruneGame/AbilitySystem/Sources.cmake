list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestruneAbilitySystemComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneAbilitySet.cpp
)
