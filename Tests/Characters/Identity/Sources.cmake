list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/IdentityTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IdentityTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IdentityReplicationTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DefaultIdentityContentTests.cpp)
