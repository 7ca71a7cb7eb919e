list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AbilitySystemTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbilityRulesTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbilityNetTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TargetDataTests.cpp)
