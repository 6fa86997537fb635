# Shared target settings. Every engine module and the game library go through
# hush_add_module so that warnings, sanitizers and include paths stay uniform.

set(HUSH_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND HUSH_WARNINGS -Wshadow=local)  # clang (the fuzz build) spells it differently
endif()

set(HUSH_SANITIZE_FLAGS -fsanitize=address,undefined,float-cast-overflow)
if(HUSH_BUILD_FUZZ)
  # Coverage for the fuzzer everywhere; only the fuzz targets link its main.
  list(APPEND HUSH_SANITIZE_FLAGS -fsanitize=fuzzer-no-link)
endif()

function(hush_apply_options target)
  target_compile_options(${target} PRIVATE ${HUSH_WARNINGS})
  if(HUSH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(HUSH_SANITIZE)
    # float-cast-overflow is not part of "undefined": a NaN or a too-large
    # float turned into an int is exactly what hostile level numbers cause.
    target_compile_options(${target} PRIVATE ${HUSH_SANITIZE_FLAGS} -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE ${HUSH_SANITIZE_FLAGS})
  endif()
endfunction()

# hush_add_module(<name> [DEPS ...] [PRIVATE_DEPS ...])
# Builds an object library hush_<name> from every .cpp in the calling folder.
# Object libraries end up whole inside hush_game, so the static registrations
# of their components are never dropped by the linker.
function(hush_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A module with headers only so far.
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(hush_${name} OBJECT ${srcs})
  target_include_directories(hush_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(hush_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  hush_apply_options(hush_${name})
  set_property(GLOBAL APPEND PROPERTY HUSH_MODULES hush_${name})
endfunction()
