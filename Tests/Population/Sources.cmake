# The module environment of the core framework tests: a scratch project with the game module loaded.
list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../CoreFramework/CoreFrameworkTestSupport.cpp)
