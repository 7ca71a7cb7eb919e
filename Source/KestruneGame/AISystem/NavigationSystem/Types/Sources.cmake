list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TileDirection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneTile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TileFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavTileTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneOctreeTile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePathTileData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePathTileGraph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneAirTileGraph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneTileData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneNavigationDataTypes.cpp)
