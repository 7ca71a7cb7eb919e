list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SkarnNavGridOctree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkarnNavGridNeighborTraces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkarnNavGridStanding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkarnNavGridConnections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkarnNavGridIslands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SurfaceAnalysisPasses.cpp
  # The grid tile part record lives with the other navigation records.
  ${CMAKE_CURRENT_LIST_DIR}/../../Types/KestruneGridTilePart.cpp)
