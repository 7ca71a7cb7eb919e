list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RepLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteCall.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineRemoteCalls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetDriverReceive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoopbackNetwork.cpp)
