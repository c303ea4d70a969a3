# Which catalogue a blob holds, recorded in a small text file beside it, BLOB.provenance:
#
#   origin: sample-sky        (or tycho2, or unknown)
#   about: generated sample sky, not real stars
#   sha256: <the SHA-256 of the blob's bytes>
#
# The build that makes a blob writes it (cmake/write_catalogue_provenance.cmake). Everything
# else reads it: a build that embeds a blob made elsewhere (the Windows and sanitizer builds),
# build.sh and release.sh, and malvoran-cli, through a source generated from it, for --version
# and for the credit its charts and tables give.

set(MALVORAN_PROVENANCE_WRITER ${CMAKE_CURRENT_LIST_DIR}/write_catalogue_provenance.cmake)
set(MALVORAN_PROVENANCE_SOURCE_WRITER ${CMAKE_CURRENT_LIST_DIR}/catalogue_provenance_source.cmake)

# The commands that record a blob just made: add them to the blob's custom command.
#   origin: sample-sky or tycho2; source_dir: the Tycho-2 files' folder (their dates) or "".
function(malvoran_provenance_commands out_var blob origin source_dir)
  set(${out_var}
      COMMAND ${CMAKE_COMMAND} -DBLOB=${blob} -DORIGIN=${origin} -DSOURCE_DIR=${source_dir}
              -DOUTPUT=${blob}.provenance -P ${MALVORAN_PROVENANCE_WRITER}
      PARENT_SCOPE)
endfunction()

# The origin recorded beside a blob made elsewhere, read when configuring: sample-sky, tycho2,
# or unknown when nothing is recorded.
function(malvoran_recorded_origin out_var blob)
  set(origin unknown)
  if(EXISTS ${blob}.provenance)
    file(STRINGS ${blob}.provenance lines REGEX "^origin: ")
    if(lines)
      string(REGEX REPLACE "^origin: " "" origin "${lines}")
    endif()
  endif()
  set(${out_var} ${origin} PARENT_SCOPE)
endfunction()

# The library malvoran-cli takes its kEmbeddedCatalogue from (catalog/catalogue_provenance.h),
# generated from the provenance of the blob it embeds. A blob made elsewhere without one is
# recorded here as of unknown origin, with its SHA-256.
function(malvoran_provenance_library blob)
  set(provenance ${blob}.provenance)
  if(MALVORAN_CATALOG_BLOB AND NOT EXISTS ${provenance})
    set(provenance ${CMAKE_BINARY_DIR}/embedded-blob.provenance)
    add_custom_command(OUTPUT ${provenance}
      COMMAND ${CMAKE_COMMAND} -DBLOB=${blob} -DORIGIN=unknown -DSOURCE_DIR= -DOUTPUT=${provenance}
              -P ${MALVORAN_PROVENANCE_WRITER}
      DEPENDS ${blob} ${MALVORAN_PROVENANCE_WRITER}
      COMMENT "Recording the SHA-256 of ${blob}, a blob of unknown origin")
  endif()
  set(source ${CMAKE_BINARY_DIR}/generated/catalogue_provenance.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DPROVENANCE=${provenance} -DOUTPUT=${source} -P ${MALVORAN_PROVENANCE_SOURCE_WRITER}
    DEPENDS ${provenance} ${MALVORAN_PROVENANCE_SOURCE_WRITER})
  add_library(malvoran_catalogue_provenance STATIC ${source})
  target_include_directories(malvoran_catalogue_provenance PUBLIC ${CMAKE_SOURCE_DIR})
  add_dependencies(malvoran_catalogue_provenance catalog_blob)
endfunction()
