list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/HitSemanticsTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueryFilterTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AsyncAndThreadTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BulletReferenceTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiagonalOverlapTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapsuleTriangleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SweepFromInsideTests.cpp
)
