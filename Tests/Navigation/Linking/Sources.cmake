list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GridTilePartTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldGridLinkingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlowFieldEquivalenceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkingTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkingSceneTest.cpp)
