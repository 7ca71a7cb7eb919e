list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PathFollowingTypesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HierarchicalHashGrid2DTest.cpp
)
