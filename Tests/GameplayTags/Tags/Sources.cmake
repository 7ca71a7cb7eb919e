list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GameplayTagTestEnvironment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayTagsManagerTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayTagContainerTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayTagCountContainerTests.cpp)
