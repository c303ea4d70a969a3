# Three extra native builds, all with clang:
#   -DMALVORAN_SANITIZE=ON  every target with AddressSanitizer and UndefinedBehaviorSanitizer
#   -DMALVORAN_FUZZ=ON      the same, plus the libFuzzer targets in fuzz/
#   -DMALVORAN_TSAN=ON      every target with ThreadSanitizer, for the work shared among threads
option(MALVORAN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MALVORAN_FUZZ "Build the libFuzzer targets (implies the sanitizers)" OFF)
option(MALVORAN_TSAN "Build with ThreadSanitizer" OFF)

if(MALVORAN_SANITIZE OR MALVORAN_FUZZ OR MALVORAN_TSAN)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The sanitizer and fuzzing builds need clang: configure with CC=clang CXX=clang++")
  endif()
endif()
if(MALVORAN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(MALVORAN_SANITIZE OR MALVORAN_FUZZ)
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${sanitizers})
  add_link_options(${sanitizers})
endif()
if(MALVORAN_FUZZ)
  # Coverage for everything; the fuzzer's main only in the fuzz targets.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
