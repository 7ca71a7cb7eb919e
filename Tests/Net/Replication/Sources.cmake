list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/NetTestTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetArchiveTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertyReplicationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteCallTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FastArrayTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostileInputTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharacterMovementReplicationTest.cpp)
