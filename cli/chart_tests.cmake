# Tests of malvoran-cli chart: the pictures checked by check_chart.py (parsed as XML against
# the cone table of the same program, drawn with rsvg-convert), and its values, options and
# failures through malvoran_cli_test. In the Windows build the .exe runs under Wine, and each
# picture must have the same bytes as the native program's.

# The native program whose charts the Windows one must match: the build that made the blob.
if(CMAKE_CROSSCOMPILING)
  get_filename_component(chart_native_dir "${MALVORAN_BLOB_PATH}" DIRECTORY)
  set(MALVORAN_NATIVE_CLI "${chart_native_dir}/cli/malvoran-cli" CACHE FILEPATH
      "The native malvoran-cli that the Windows one's charts are compared with")
endif()

# malvoran_chart_test(name [RENDER] [BOTH_SIDES_OF_RA_0] [TO_FILE] [ONE_MAGNITUDE_ONLY]
#                     ARGS RA DEC RADIUS [options])
function(malvoran_chart_test name)
  cmake_parse_arguments(PARSE_ARGV 1 T "RENDER;BOTH_SIDES_OF_RA_0;TO_FILE;ONE_MAGNITUDE_ONLY" "" "ARGS")
  set(command /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/check_chart.py
              --program $<TARGET_FILE:malvoran-cli>
              --work-dir ${CMAKE_CURRENT_BINARY_DIR}/test-output/${name})
  if(CMAKE_CROSSCOMPILING)
    list(APPEND command --emulator ${CMAKE_CROSSCOMPILING_EMULATOR} --same-as ${MALVORAN_NATIVE_CLI})
  endif()
  if(T_RENDER)
    list(APPEND command --render)
  endif()
  if(T_BOTH_SIDES_OF_RA_0)
    list(APPEND command --expect-both-sides-of-ra-0)
  endif()
  if(T_ONE_MAGNITUDE_ONLY)
    list(APPEND command --expect-one-magnitude-only)
  endif()
  if(T_TO_FILE)
    list(APPEND command --also-to-file)
  endif()
  if(NOT MALVORAN_SUPPLEMENT_BLOB_PATH)
    list(APPEND command --without-supplement)  # the program has none to draw
  endif()
  add_test(NAME ${name} COMMAND ${command} -- ${T_ARGS})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endfunction()

# Where the projection is easy to get wrong: the poles, across RA 0/360, the smallest and the
# largest fields, the densest part of the sky; and the options.
malvoran_chart_test(chart_start_up_field RENDER TO_FILE ARGS 56.75 24.12 0.35)
malvoran_chart_test(chart_north_pole_5_degrees ARGS 0 90 5)
malvoran_chart_test(chart_near_the_south_pole ARGS 3.14142312 -88.36287286 0.25 --labels 30)
malvoran_chart_test(chart_across_ra_0 BOTH_SIDES_OF_RA_0 ARGS 359.9 10 0.5)
malvoran_chart_test(chart_centre_at_ra_360 BOTH_SIDES_OF_RA_0 ARGS 360 -30 2)
malvoran_chart_test(chart_field_of_0.01_degrees ARGS 3,14142312 -88.36287286 0,01)
malvoran_chart_test(chart_densest_5_degrees RENDER ARGS 167.5 -60 5 --labels 40)
malvoran_chart_test(chart_epoch_dark RENDER ARGS 56.75 24.12 0.35 --epoch 2500 --dark --labels 20)
malvoran_chart_test(chart_epoch_1000_near_the_pole ARGS --labels 0 3.14142312 -88.36287286 0.25 --epoch 1000)
malvoran_chart_test(chart_empty_field ARGS 10 10 0.01)
# Stars chosen at the epoch: by 3000 TYC 1442-344-1 has left a small cone around its J2000
# place and entered one beside it.
malvoran_chart_test(chart_epoch_star_gone ARGS 57.34060596 24.88608476 0.05 --epoch 3000)
malvoran_chart_test(chart_epoch_star_come ARGS 57.2591 24.9010 0.05 --epoch 3000)
# Around the sample sky's TYC 9372-1058-1 (BT only) and TYC 9227-1028-1 (VT only, no proper
# motion): tooltips and labels of stars with one magnitude, a star that stays at another epoch.
malvoran_chart_test(chart_star_without_vt ONE_MAGNITUDE_ONLY ARGS 300.27 -79.07 0.5 --labels 100 --epoch 2400)
malvoran_chart_test(chart_star_without_bt ONE_MAGNITUDE_ONLY ARGS 250.61 -71.02 0.5 --labels 100 --epoch 1600)

# Tycho-2 Supplement 1 around its brightest sample star (HIP 54711, Hp -1.460): drawn ringed,
# with "Supplement 1" and its Hp in the tooltip, first among the labels; left out on request.
if(MALVORAN_SUPPLEMENT_BLOB_PATH AND MALVORAN_EMBEDS_SAMPLE_SKY)
  malvoran_chart_test(chart_supplement_field RENDER ARGS 155.2728253 -56.10219503 0.5 --labels 5)
  malvoran_chart_test(chart_supplement_left_out ARGS 155.2728253 -56.10219503 0.5 --no-supplement)
  # A catalogue file draws alone: the supplement goes with the embedded catalogue.
  malvoran_cli_test(chart_supplement_not_with_a_catalog_file EXIT 0 STDOUT_CONTAINS "271 stars ·"
                    ARGS chart 155.2728253 -56.10219503 0.5 --catalog ${cli_blob})
  malvoran_chart_test(chart_supplement_at_epoch ARGS 155.2728253 -56.10219503 0.5 --epoch 2300)
  malvoran_cli_test(chart_supplement_tooltip EXIT 0
                    STDOUT_CONTAINS "<title>TYC 8476-2226-1, HIP 54711, Hp -1.460, Supplement 1, 0.000′ from the centre</title>"
                    ARGS chart 155.2728253 -56.10219503 0.5)
endif()

# The cone's values are read as cone reads them, with the same messages.
malvoran_cli_test(chart_bad_ra EXIT 2 STDERR ra_message.txt ARGS chart 400 24.12 0.35)
malvoran_cli_test(chart_bad_declination EXIT 2 STDERR dec_message.txt ARGS chart 56.75 -90.5 0.35 --dark)
malvoran_cli_test(chart_bad_radius EXIT 2 STDERR radius_message.txt ARGS chart 56.75 24.12 5,01 --epoch 2100)

# RA and Dec as astronomers write them draw the chart of their decimal degrees, byte for byte.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME chart_sexagesimal_same_as_decimal
    COMMAND bash -c "\"$0\" chart 56.75 24.12 0.35 > \"$1.decimal.svg\" && \
      \"$0\" chart '03 47 00' '+24 07 12' 0.35 > \"$1.blanks.svg\" && cmp \"$1.decimal.svg\" \"$1.blanks.svg\" && \
      \"$0\" chart 3h47m00s 24°07′12″ 0.35 > \"$1.units.svg\" && cmp \"$1.decimal.svg\" \"$1.units.svg\""
    $<TARGET_FILE:malvoran-cli> ${CMAKE_CURRENT_BINARY_DIR}/test-output/chart_sexagesimal)
endif()
malvoran_cli_test(chart_sexagesimal_bad_part EXIT 2 STDERR_CONTAINS "Dec: minutes must be below 60 in +24:60:00"
                  ARGS chart 03:47:00 +24:60:00 0.35)

# The options' values, and options without one.
malvoran_cli_test(chart_epoch_out_of_range EXIT 2 STDERR_CONTAINS "--epoch takes a YEAR from 1000 to 3000"
                  ARGS chart 56.75 24.12 0.35 --epoch 3000.5)
malvoran_cli_test(chart_epoch_not_a_number EXIT 2 STDERR_CONTAINS "--epoch takes a YEAR"
                  ARGS chart 56.75 24.12 0.35 --epoch J2000)
malvoran_cli_test(chart_labels_too_many EXIT 2 STDERR_CONTAINS "--labels takes a whole number from 0 to 100"
                  ARGS chart 56.75 24.12 0.35 --labels 101)
malvoran_cli_test(chart_labels_negative EXIT 2 STDERR_CONTAINS "--labels takes a whole number"
                  ARGS chart 56.75 24.12 0.35 --labels -1)
malvoran_cli_test(chart_labels_fraction EXIT 2 STDERR_CONTAINS "--labels takes a whole number"
                  ARGS chart 56.75 24.12 0.35 --labels 2.5)
malvoran_cli_test(chart_output_without_file EXIT 2 STDERR_CONTAINS "--output needs a FILE"
                  ARGS chart 56.75 24.12 0.35 --output)
malvoran_cli_test(chart_epoch_without_year EXIT 2 STDERR_CONTAINS "--epoch needs a YEAR"
                  ARGS chart 56.75 24.12 0.35 --epoch)
malvoran_cli_test(chart_labels_without_number EXIT 2 STDERR_CONTAINS "--labels needs a number N"
                  ARGS chart 56.75 24.12 0.35 --labels)
malvoran_cli_test(chart_too_few_values EXIT 2 STDERR_CONTAINS "chart takes RA DEC RADIUS" ARGS chart 56.75 24.12)
malvoran_cli_test(chart_options_on_cone EXIT 2 STDERR_CONTAINS "--dark does not apply to cone"
                  ARGS cone 56.75 24.12 0.35 --dark)
malvoran_cli_test(chart_in_the_help EXIT 0 STDOUT_CONTAINS "chart RA DEC RADIUS a finder chart of the same cone" ARGS --help)

# Failures: a catalogue that cannot serve, a file that cannot be made, a full device.
malvoran_cli_test(chart_catalog_empty EXIT 3 STDERR_CONTAINS "is not a catalog blob"
                  ARGS --catalog ${cli_empty_blob} chart 56.75 24.12 0.35)
malvoran_cli_test(chart_output_in_a_missing_folder EXIT 1 STDERR_CONTAINS "cannot create"
                  ARGS chart 56.75 24.12 0.35 --output ${cli_source_dir}/no-such-folder/chart.svg)
if(NOT CMAKE_CROSSCOMPILING)
  malvoran_cli_test(chart_output_device_full EXIT 1 STDOUT_TO /dev/full
                    STDERR_CONTAINS "cannot write the chart" ARGS chart 56.75 24.12 0.35)
  malvoran_cli_test(chart_output_file_on_a_full_device EXIT 1 STDERR_CONTAINS "cannot write the chart to /dev/full"
                    ARGS chart 56.75 24.12 0.35 --output /dev/full)
  # A write that fails half way (the file size limit reached) leaves the older chart as it was.
  set(chart_kept_dir ${CMAKE_CURRENT_BINARY_DIR}/test-output/chart_failed_write_keeps_the_older_file)
  add_test(NAME chart_failed_write_keeps_the_older_file
    COMMAND bash -c "mkdir -p \"$1\" && cd \"$1\" && rm -f chart.svg.part && printf 'an older chart' > chart.svg \
      && (trap '' XFSZ; ulimit -f 16; \"$0\" chart 167.5 -60 5 --output chart.svg); code=$?; \
      [ \"$code\" = 1 ] && [ \"$(cat chart.svg)\" = 'an older chart' ] && [ ! -e chart.svg.part ] \
      || { echo \"exit $code; chart.svg: $(head -c 40 chart.svg)\"; exit 1; }"
    $<TARGET_FILE:malvoran-cli> ${chart_kept_dir})
  # A link planted at the old fixed temporary name, chart.svg.part, is neither followed nor
  # replaced: its target keeps its bytes and the chart is made under another name.
  set(chart_link_dir ${CMAKE_CURRENT_BINARY_DIR}/test-output/chart_output_leaves_a_planted_link_alone)
  add_test(NAME chart_output_leaves_a_planted_link_alone
    COMMAND bash -c "rm -rf \"$1\" && mkdir -p \"$1\" && cd \"$1\" && printf precious > victim.txt \
      && ln -s victim.txt chart.svg.part && \"$0\" chart 56.75 24.12 0.35 --output chart.svg \
      && [ \"$(cat victim.txt)\" = precious ] && [ -L chart.svg.part ] && head -c 5 chart.svg | grep -q '<?xml' \
      && [ \"$(ls | tr '\\n' ' ')\" = 'chart.svg chart.svg.part victim.txt ' ] \
      || { echo \"victim.txt: $(cat victim.txt); files: $(ls)\"; exit 1; }"
    $<TARGET_FILE:malvoran-cli> ${chart_link_dir})
  # Two charts written to one name at once leave one of them whole, and no .part file.
  add_test(NAME chart_two_written_at_once
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/charts_written_at_once.sh $<TARGET_FILE:malvoran-cli>
            ${CMAKE_CURRENT_BINARY_DIR}/test-output/chart_two_written_at_once)
  set_tests_properties(chart_two_written_at_once PROPERTIES TIMEOUT 120)
  # A full disk: a 64 KiB tmpfs mounted in a user and mount namespace of the test's own, which
  # needs no privileges where the kernel allows such namespaces. Configuring tries one; where
  # it cannot be had the test is not registered, and says so.
  execute_process(COMMAND unshare --user --map-root-user --mount sh -c "mount -t tmpfs -o size=64k tmpfs \"$0\""
                          ${CMAKE_CURRENT_BINARY_DIR}
                  RESULT_VARIABLE private_mount_result OUTPUT_QUIET ERROR_QUIET)
  if(private_mount_result EQUAL 0)
    add_test(NAME chart_output_on_a_full_disk
      COMMAND unshare --user --map-root-user --mount sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/chart_on_a_full_disk.sh
              $<TARGET_FILE:malvoran-cli> ${CMAKE_CURRENT_BINARY_DIR}/test-output/chart_output_on_a_full_disk)
  else()
    message(STATUS "chart_output_on_a_full_disk not registered: no private mount namespace for a small tmpfs")
  endif()
endif()
