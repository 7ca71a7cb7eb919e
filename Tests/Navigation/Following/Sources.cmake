list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/PathFollowingTestSupport.cpp ${CMAKE_CURRENT_LIST_DIR}/PathFollowingSceneTest.cpp ${CMAKE_CURRENT_LIST_DIR}/BlockMarksAndStateTest.cpp)
