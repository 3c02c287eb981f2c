# Our own code compiles with a strict warning set; third-party headers come in as system
# includes so their warnings stay out of it.
function(korvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  # GCC's local-only shadow warning; clang (the fuzz build) has no such option.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wshadow=local)
  endif()
  if(KORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A static library of our own from the sources it names; its headers are included from the
# project root.
#   korvane_library(<name> <source>...)
function(korvane_library name)
  if(NOT ARGN)
    message(FATAL_ERROR "korvane_library(${name}) names no sources")
  endif()
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  korvane_warnings(${name})
endfunction()
