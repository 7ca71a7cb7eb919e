list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BaseMovementTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GnomeMovementTests.cpp)
