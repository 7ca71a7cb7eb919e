list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClosestGroundSearchTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorNavSystemTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorNavSceneTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorNavTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TraceTesterTest.cpp)
