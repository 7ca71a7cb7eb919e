list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrimaryDataAssetTests.cpp ${CMAKE_CURRENT_LIST_DIR}/StatsSubsystemTests.cpp)
