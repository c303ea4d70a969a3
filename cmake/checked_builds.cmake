# Two extra native builds, both with clang:
#   -DMALVORAN_SANITIZE=ON  every target with AddressSanitizer and UndefinedBehaviorSanitizer
#   -DMALVORAN_FUZZ=ON      the same, plus the libFuzzer targets in fuzz/
option(MALVORAN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MALVORAN_FUZZ "Build the libFuzzer targets (implies the sanitizers)" OFF)

if(MALVORAN_SANITIZE OR MALVORAN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The sanitizer and fuzzing builds need clang: configure with CC=clang CXX=clang++")
  endif()
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${sanitizers})
  add_link_options(${sanitizers})
endif()
if(MALVORAN_FUZZ)
  # Coverage for everything; the fuzzer's main only in the fuzz targets.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
