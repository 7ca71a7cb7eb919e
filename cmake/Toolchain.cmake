# Build accelerators when they are installed; the build works without them.
find_program(KESTRUNE_CCACHE ccache)
if(KESTRUNE_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${KESTRUNE_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KESTRUNE_CCACHE})
endif()

find_program(KESTRUNE_MOLD mold)
if(KESTRUNE_MOLD)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12.1)
    add_link_options(-fuse-ld=mold)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_link_options(-fuse-ld=mold)
  endif()
endif()

# clang 19 in C++20 mode reports libstdc++ 12's own use of the deprecated std::get_temporary_buffer
# (inside std::stable_sort) at the caller, which -Werror turns into a failed sanitizer build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-Wno-deprecated-declarations)
endif()

set(KESTRUNE_SANITIZE "" CACHE STRING "Sanitizers: empty, address or thread")
# The fuzz targets (Tests/Fuzz) need clang's libFuzzer; they are built with the address sanitizer,
# whose build then also carries libFuzzer's coverage instrumentation.
option(KESTRUNE_BUILD_FUZZERS "Build the libFuzzer targets (clang with the address sanitizer only)" ON)
if(KESTRUNE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(KESTRUNE_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fsanitize=fuzzer-no-link)
    set(KESTRUNE_FUZZERS ON)
  endif()
elseif(KESTRUNE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
