# Fails unless FILE has the SHA-256 EXPECTED:  cmake -DFILE=<file> -DEXPECTED=<hash> -P check_sha256.cmake
file(SHA256 "${FILE}" actual)
if(NOT actual STREQUAL EXPECTED)
  message(FATAL_ERROR "${FILE} has SHA-256 ${actual}, expected ${EXPECTED}")
endif()
