list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ThreadNaming.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadingTestSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadPool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameThreadQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Async.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParallelFor.cpp)
