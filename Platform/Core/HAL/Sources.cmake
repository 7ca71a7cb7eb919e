list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PlatformTime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlatformProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlatformMisc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlatformAffinity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlatformTLS.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadingBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Event.cpp)
