list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestruneNativeGameplayTags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_GameplayTagStack.cpp
)
