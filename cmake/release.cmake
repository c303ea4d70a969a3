# The version, in one place, and builds that anyone can repeat byte for byte.
#
# The version is project(VERSION) in the top CMakeLists.txt. It reaches the version block of
# res/malvoran.rc through the generated malvoran_version.h, and scripts/release.sh reads it
# from malvoran-version.txt in the build folder for the zip's name.
#
#   -DMALVORAN_REPRODUCIBLE=ON   (scripts/release.sh) no build paths in the objects, and a PE
#                                time stamp of SOURCE_DATE_EPOCH as set at configure time, or
#                                zero without it; the release script also leaves out debug
#                                information and strips the symbols.
option(MALVORAN_REPRODUCIBLE "Build the same bytes from the same commit wherever it is built" OFF)

set(version_dir ${CMAKE_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${version_dir}/malvoran_version.h CONTENT
"// Generated from project(VERSION) by cmake/release.cmake.
#pragma once
#define MALVORAN_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}
#define MALVORAN_VERSION_MINOR ${PROJECT_VERSION_MINOR}
#define MALVORAN_VERSION_PATCH ${PROJECT_VERSION_PATCH}
#define MALVORAN_VERSION_TEXT \"${PROJECT_VERSION}\"
")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/malvoran-version.txt CONTENT "${PROJECT_VERSION}\n")
include_directories(${version_dir})

if(MALVORAN_REPRODUCIBLE)
  # __FILE__ and any remaining debug paths name the tree relative to its top.
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
  if(WIN32)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
      # ld takes the time stamp from SOURCE_DATE_EPOCH; every link gets the configured one.
      set(epoch $ENV{SOURCE_DATE_EPOCH})
      set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch})
      set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch})
      add_link_options(-Wl,--insert-timestamp)
    else()
      add_link_options(-Wl,--no-insert-timestamp)
    endif()
  endif()
endif()
