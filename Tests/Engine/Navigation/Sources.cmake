list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/NavigationMeshTest.cpp ${CMAKE_CURRENT_LIST_DIR}/NavigationPathTest.cpp ${CMAKE_CURRENT_LIST_DIR}/NavigationGenerationTest.cpp)
