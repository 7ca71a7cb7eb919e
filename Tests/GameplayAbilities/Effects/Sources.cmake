list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/EffectContentTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EffectReplicationTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EffectTestTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayEffectTests.cpp
)
