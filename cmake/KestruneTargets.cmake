# Helpers that give every target of ours the same flags.
#
#   kestrune_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   kestrune_test(<name> SOURCES ... [DEPS ...] [TIMEOUT seconds] [LABELS ...])
#   kestrune_benchmark(<name> SOURCES ... [DEPS ...])
#   kestrune_executable(<name> SOURCES ... [DEPS ...])
#
# Include roots: Platform/ ("Core/...", "Engine/..."), Plugins/ ("ZAZoraDoru/..."),
# Source/ ("KestruneGame/..."), Tests/ ("TestSupport/...").

function(kestrune_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-unused-parameter -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false positives on std containers at -O2.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized -Wno-array-bounds
      -Wno-stringop-overflow -Wno-restrict -Wno-dangling-reference)
  endif()
endfunction()

function(kestrune_common target)
  target_include_directories(${target} PUBLIC
    ${PROJECT_SOURCE_DIR}/Platform
    ${PROJECT_SOURCE_DIR}/Plugins
    ${PROJECT_SOURCE_DIR}/Source)
  target_compile_definitions(${target} PUBLIC
    KESTRUNE_PROJECT_DIR="${PROJECT_SOURCE_DIR}")
  kestrune_warnings(${target})
endfunction()

function(kestrune_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  kestrune_common(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

function(kestrune_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kestrune_common(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

function(kestrune_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  kestrune_common(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/Tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    LABELS "${ARG_LABELS}")
endfunction()

function(kestrune_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kestrune_common(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/Tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# One static library per area, its sources gathered from the area's sub-folders:
# every sub-folder that has code keeps a Sources.cmake beside it, of the form
#   list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/Foo.cpp ...)
# so that areas grow folder by folder without touching a shared list.
macro(kestrune_area name)
  cmake_parse_arguments(AREA "" "" "SUBDIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(KESTRUNE_SOURCES "")
  include(${CMAKE_CURRENT_SOURCE_DIR}/Sources.cmake OPTIONAL)
  foreach(sub IN LISTS AREA_SUBDIRS)
    include(${CMAKE_CURRENT_SOURCE_DIR}/${sub}/Sources.cmake OPTIONAL)
  endforeach()
  if(KESTRUNE_SOURCES)
    kestrune_library(${name} SOURCES ${KESTRUNE_SOURCES} DEPS ${AREA_DEPS} PRIVATE_DEPS ${AREA_PRIVATE_DEPS})
  else()
    # Header-only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE
      ${PROJECT_SOURCE_DIR}/Platform ${PROJECT_SOURCE_DIR}/Plugins ${PROJECT_SOURCE_DIR}/Source)
    target_compile_definitions(${name} INTERFACE KESTRUNE_PROJECT_DIR="${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${AREA_DEPS} ${AREA_PRIVATE_DEPS})
  endif()
endmacro()

# One test executable per area, its sources gathered the same way.
macro(kestrune_test_area name)
  cmake_parse_arguments(TAREA "" "TIMEOUT" "SUBDIRS;DEPS;LABELS" ${ARGN})
  set(KESTRUNE_SOURCES "")
  include(${CMAKE_CURRENT_SOURCE_DIR}/Sources.cmake OPTIONAL)
  foreach(sub IN LISTS TAREA_SUBDIRS)
    include(${CMAKE_CURRENT_SOURCE_DIR}/${sub}/Sources.cmake OPTIONAL)
  endforeach()
  if(KESTRUNE_SOURCES)
    kestrune_test(${name} SOURCES ${KESTRUNE_SOURCES} DEPS ${TAREA_DEPS} TIMEOUT ${TAREA_TIMEOUT} LABELS ${TAREA_LABELS})
  endif()
endmacro()
