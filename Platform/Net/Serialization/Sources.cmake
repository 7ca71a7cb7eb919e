list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/NetArchive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetBitArchive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayTagNetSerialization.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetPropertySerialization.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FastArraySerializer.cpp)
