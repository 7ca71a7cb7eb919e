list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MathUtilityTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VectorTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RotationTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BoxTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RandomTests.cpp)
