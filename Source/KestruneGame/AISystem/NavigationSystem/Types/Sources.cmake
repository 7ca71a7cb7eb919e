list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TileDirection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneTile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TileFunctionLibrary.cpp)
