list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClassFunctionTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjectLifetimeTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoftObjectPathTests.cpp)
