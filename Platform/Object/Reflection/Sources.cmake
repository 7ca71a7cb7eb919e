list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CoreStructs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Property.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertyJson.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertyText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertyEditing.cpp)
