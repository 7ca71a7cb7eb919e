list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SkeletalMeshComponentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveFloatTest.cpp
)
