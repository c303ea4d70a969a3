# Runs malvoran-cli once and checks its exit status, stdout and stderr.
#
#   cmake -DPROGRAM=<exe> [-DEMULATOR=<runner>] -DEXPECT_EXIT=<n>
#         [-DEXPECT_STDOUT_FILE=<file> | -DEXPECT_STDOUT_CONTAINS=<text>]
#         [-DEXPECT_STDERR_FILE=<file> | -DEXPECT_STDERR_CONTAINS=<text>]
#         [-DSTDOUT_TO=<file>] [-DSTDIN_FROM=<file>] [-DRUN_IN=<dir>]
#         -DWORK_DIR=<dir> -P check_cli.cmake -- <arguments of the program>
#
# STDIN_FROM feeds that file to standard input (otherwise it is empty); RUN_IN is the working
# folder, so that file names in arguments and messages are the same natively and under Wine.
# STDOUT_TO sends standard output to that file instead of capturing it (/dev/full, to make
# every write fail); stdout then has no expectation. A stream without an expectation must stay
# empty. Files are compared byte for byte, so line ends and UTF-8 count.

set(arguments "")
set(seen_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(seen_separator)
    list(APPEND arguments "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(seen_separator TRUE)
  endif()
endforeach()

file(MAKE_DIRECTORY "${WORK_DIR}")
set(out "${WORK_DIR}/stdout")
if(STDOUT_TO)
  set(out "${STDOUT_TO}")
endif()
set(err "${WORK_DIR}/stderr")
set(input "${WORK_DIR}/no-input")
file(WRITE "${input}" "")
if(STDIN_FROM)
  set(input "${STDIN_FROM}")
endif()
if(NOT RUN_IN)
  set(RUN_IN "${WORK_DIR}")
endif()
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${arguments} WORKING_DIRECTORY "${RUN_IN}"
                INPUT_FILE "${input}" OUTPUT_FILE "${out}" ERROR_FILE "${err}" RESULT_VARIABLE status)

set(failures "")
if(NOT status STREQUAL EXPECT_EXIT)
  string(APPEND failures "exit status ${status}, expected ${EXPECT_EXIT}\n")
endif()

function(check_stream stream file expected_file expected_text)
  file(READ "${file}" actual)
  if(expected_file)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${file}" "${expected_file}"
                    RESULT_VARIABLE differ)
    if(differ)
      set(failures "${failures}${stream} differs from ${expected_file}:\n${actual}\n" PARENT_SCOPE)
    endif()
  elseif(NOT expected_text STREQUAL "")
    string(FIND "${actual}" "${expected_text}" at)
    if(at EQUAL -1)
      set(failures "${failures}${stream} lacks \"${expected_text}\":\n${actual}\n" PARENT_SCOPE)
    endif()
  elseif(NOT actual STREQUAL "")
    set(failures "${failures}${stream} should be empty:\n${actual}\n" PARENT_SCOPE)
  endif()
endfunction()

if(NOT STDOUT_TO)
  check_stream(stdout "${out}" "${EXPECT_STDOUT_FILE}" "${EXPECT_STDOUT_CONTAINS}")
endif()
check_stream(stderr "${err}" "${EXPECT_STDERR_FILE}" "${EXPECT_STDERR_CONTAINS}")

if(failures)
  list(JOIN arguments " " shown)
  message(FATAL_ERROR "malvoran-cli ${shown}\n${failures}")
endif()
