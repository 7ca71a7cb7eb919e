list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ThreadPoolTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AsyncTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParallelForTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SyncPrimitivesTests.cpp)
