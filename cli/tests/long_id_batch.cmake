# A batch long enough to be shared among threads answers as the short batch it repeats, row for
# row and note for note, whatever the number of threads (MALVORAN_THREADS), and a refused line is
# reported by its own number, the first one when several threads' lines hold one.
#
#   cmake -DPROGRAM=<exe> [-DEMULATOR=<runner>] -DINPUT_DIR=<cli/tests/input>
#         -DEXPECTED_DIR=<cli/tests/expected> -DWORK_DIR=<dir> -P long_id_batch.cmake

cmake_policy(SET CMP0007 NEW)  # the blank lines are list elements too
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
# ids.txt has 7 lines: 70,000 in all, enough for eight threads of at least 8,192 lines each.
set(copies 10000)
set(thread_counts 1 2 3 8)
file(MAKE_DIRECTORY "${WORK_DIR}")

set(failures "")
# Runs the batch of `file` on `threads` threads with the options that follow.
function(run_batch file threads)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MALVORAN_THREADS=${threads} ${EMULATOR} "${PROGRAM}"
                          id --batch ${file} ${ARGN}
                  WORKING_DIRECTORY "${WORK_DIR}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(status "${status}" PARENT_SCOPE)
endfunction()

# Each case: the short list, then the options.
set(cases
    "ids.txt --keep-unmatched --format csv"
    "ids.txt --keep-unmatched --format tsv"
    "ids.txt --keep-unmatched --format votable"
    "ids.txt --format ecsv"
    "ids_supplement.txt --keep-unmatched --supplement"
    "ids_supplement.txt --format csv")
foreach(case IN LISTS cases)
  string(REPLACE " " ";" parts "${case}")
  list(GET parts 0 short_file)
  list(SUBLIST parts 1 -1 options)
  file(COPY "${INPUT_DIR}/${short_file}" DESTINATION "${WORK_DIR}")
  file(READ "${INPUT_DIR}/${short_file}" short_ids)
  string(REPEAT "${short_ids}" ${copies} long_ids)
  file(WRITE "${WORK_DIR}/long_${short_file}" "${long_ids}")
  run_batch(${short_file} 1 ${options})
  if(NOT status EQUAL 0)
    # A program without the supplement refuses --supplement: nothing of it to compare.
    if(NOT "--supplement" IN_LIST options)
      string(APPEND failures "${case}: the short batch failed (exit ${status}): ${err}\n")
    endif()
    continue()
  endif()
  set(short_out "${out}")
  set(short_err "${err}")
  # The rows follow the header's last line (ecsv's after its comment lines) and come before the
  # footer (votable's), both of which are the short table's.
  if("votable" IN_LIST options)
    string(FIND "${short_out}" "<TR>" rows_at)
    string(FIND "${short_out}" "</TABLEDATA>" footer_at)
  else()
    string(REGEX MATCH "^(#[^\n]*\n)*[^\n]*\n" header "${short_out}")
    string(LENGTH "${header}" rows_at)
    string(LENGTH "${short_out}" footer_at)
  endif()
  math(EXPR rows_length "${footer_at} - ${rows_at}")
  string(SUBSTRING "${short_out}" 0 ${rows_at} header)
  string(SUBSTRING "${short_out}" ${rows_at} ${rows_length} rows)
  string(SUBSTRING "${short_out}" ${footer_at} -1 footer)
  string(REPEAT "${rows}" ${copies} long_rows)
  string(REPEAT "${short_err}" ${copies} long_err)
  foreach(threads IN LISTS thread_counts)
    run_batch(long_${short_file} ${threads} ${options})
    if(NOT status EQUAL 0 OR rows STREQUAL "" OR NOT out STREQUAL "${header}${long_rows}${footer}")
      string(APPEND failures
             "${case}, ${threads} threads: the long batch is not the short one's rows ${copies} times (exit ${status}): ${err}\n")
    elseif(NOT err STREQUAL "${long_err}")
      string(APPEND failures "${case}, ${threads} threads: the notes are not the short batch's ${copies} times\n")
    endif()
  endforeach()
endforeach()

# The refusal's words, as the short bad batch has them.
file(READ "${EXPECTED_DIR}/id_batch_bad_line.txt" short_refusal)
string(REGEX REPLACE "^[^:]*:[0-9]+: " "" why "${short_refusal}")
file(READ "${INPUT_DIR}/ids.txt" short_ids)
string(REPEAT "${short_ids}" ${copies} long_ids)
string(REPLACE "\n" ";" lines "${long_ids}")
# Each case: the lines (1-based) made bad, and the one the message must name.
foreach(case "25001;20001|20001" "25001;5|5" "27999|27999" "65001;40001|40001" "69999|69999")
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
  foreach(threads 1 8)
    run_batch(bad.txt ${threads} --format csv)
    if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err STREQUAL "bad.txt:${named}: ${why}")
      string(APPEND failures
             "bad lines ${parts}, ${threads} threads: exit ${status}, \"${err}\", expected line ${named}\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
