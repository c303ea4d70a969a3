# A batch long enough to be read and written by two threads answers as the short batch it
# repeats, row for row, and a refused line is reported by its own number, the first one when
# both halves hold one.
#
#   cmake -DPROGRAM=<exe> [-DEMULATOR=<runner>] -DINPUT_DIR=<cli/tests/input>
#         -DEXPECTED_DIR=<cli/tests/expected> -DWORK_DIR=<dir> -P long_id_batch.cmake

cmake_policy(SET CMP0007 NEW)  # the blank lines are list elements too
set(copies 4000)  # ids.txt has 7 lines: 28,000 in all
file(MAKE_DIRECTORY "${WORK_DIR}")
file(READ "${INPUT_DIR}/ids.txt" short_ids)
string(REPEAT "${short_ids}" ${copies} long_ids)
file(WRITE "${WORK_DIR}/long.txt" "${long_ids}")

set(failures "")
function(run_batch file format)
  execute_process(COMMAND ${EMULATOR} "${PROGRAM}" id --batch ${file} --keep-unmatched --format ${format}
                  WORKING_DIRECTORY "${WORK_DIR}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(status "${status}" PARENT_SCOPE)
endfunction()

file(COPY "${INPUT_DIR}/ids.txt" DESTINATION "${WORK_DIR}")
foreach(format csv tsv votable)
  run_batch(ids.txt ${format})
  set(short_out "${out}")
  run_batch(long.txt ${format})
  # The rows follow the header's last line and come before the footer (votable's), both of
  # which are the short table's.
  if(format STREQUAL "votable")
    string(FIND "${short_out}" "<TR>" rows_at)
    string(FIND "${short_out}" "</TABLEDATA>" footer_at)
  else()
    string(FIND "${short_out}" "\n" rows_at)
    math(EXPR rows_at "${rows_at} + 1")
    string(LENGTH "${short_out}" footer_at)
  endif()
  math(EXPR rows_length "${footer_at} - ${rows_at}")
  string(SUBSTRING "${short_out}" 0 ${rows_at} header)
  string(SUBSTRING "${short_out}" ${rows_at} ${rows_length} rows)
  string(SUBSTRING "${short_out}" ${footer_at} -1 footer)
  string(REPEAT "${rows}" ${copies} long_rows)
  if(NOT status EQUAL 0 OR rows STREQUAL "" OR NOT out STREQUAL "${header}${long_rows}${footer}")
    string(APPEND failures "${format}: the long batch is not the short one's rows ${copies} times (exit ${status}): ${err}\n")
  endif()
endforeach()

# The refusal's words, as the short bad batch has them.
file(READ "${EXPECTED_DIR}/id_batch_bad_line.txt" short_refusal)
string(REGEX REPLACE "^[^:]*:[0-9]+: " "" why "${short_refusal}")
string(REPLACE "\n" ";" lines "${long_ids}")
# Each case: the lines (1-based) made bad, and the one the message must name.
foreach(case "25001;20001|20001" "25001;5|5" "27999|27999")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts -1 named)
  list(REMOVE_AT parts -1)
  set(bad_lines "${lines}")
  foreach(n IN LISTS parts)
    math(EXPR at "${n} - 1")
    list(REMOVE_AT bad_lines ${at})
    list(INSERT bad_lines ${at} "TYC 9502-209")
  endforeach()
  string(REPLACE ";" "\n" bad_text "${bad_lines}")
  file(WRITE "${WORK_DIR}/bad.txt" "${bad_text}")
  run_batch(bad.txt csv)
  if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err STREQUAL "bad.txt:${named}: ${why}")
    string(APPEND failures "bad lines ${parts}: exit ${status}, \"${err}\", expected line ${named}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
