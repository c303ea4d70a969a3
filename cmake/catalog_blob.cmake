# Where the embedded catalogue comes from, and the object library that carries it.
#
#   -DMALVORAN_TYCHO2_DIR=<folder>   convert the public Tycho-2 files found there
#   (neither)                         generate the sample sky
#   -DMALVORAN_CATALOG_BLOB=<file>   embed a blob made elsewhere (the Windows build takes the
#                                     native build's, since its own tools cannot run here)
#
# Beside the blob, BLOB.provenance records which catalogue it is (cmake/catalogue_provenance.cmake).

set(MALVORAN_TYCHO2_DIR "" CACHE PATH
    "Folder with the public Tycho-2 main catalogue (tyc2.dat.00 ... tyc2.dat.19, plain or .gz, or catalog.dat); empty embeds the generated sample sky")
set(MALVORAN_CATALOG_BLOB "" CACHE FILEPATH "A catalogue blob to embed as it is")
include(${CMAKE_CURRENT_LIST_DIR}/catalogue_provenance.cmake)

function(malvoran_catalog_blob)
  # Names the catalogue the blob is made from. It changes only when the source does, and the
  # blob depends on it, so switching between the sample and the real files remakes the blob
  # even where the old one is newer than the tools.
  set(source_stamp ${CMAKE_BINARY_DIR}/catalog-source.txt)
  if(MALVORAN_CATALOG_BLOB)
    set(blob ${MALVORAN_CATALOG_BLOB})
    # A blob made elsewhere is the sample sky when the build that made it says so.
    malvoran_recorded_origin(origin ${blob})
    if(origin STREQUAL "sample-sky")
      set(MALVORAN_BLOB_IS_SAMPLE ON)
    else()
      set(MALVORAN_BLOB_IS_SAMPLE OFF)
    endif()
    set(MALVORAN_BLOB_IS_SAMPLE ${MALVORAN_BLOB_IS_SAMPLE} PARENT_SCOPE)
    message(STATUS "Catalogue: embedding the blob ${blob} (recorded origin: ${origin})")
    add_custom_target(catalog_blob)
  elseif(CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "The Windows build embeds a blob made by the native build: "
                        "pass -DMALVORAN_CATALOG_BLOB=<native build>/catalog.blob")
  elseif(MALVORAN_TYCHO2_DIR)
    set(blob ${CMAKE_BINARY_DIR}/catalog.blob)
    file(CONFIGURE OUTPUT ${source_stamp} CONTENT "Tycho-2 files in ${MALVORAN_TYCHO2_DIR}\n")
    file(GLOB tycho2_files ${MALVORAN_TYCHO2_DIR}/tyc2.dat.* ${MALVORAN_TYCHO2_DIR}/catalog.dat*)
    list(FILTER tycho2_files EXCLUDE REGEX "\\.part$")
    malvoran_provenance_commands(record ${blob} tycho2 ${MALVORAN_TYCHO2_DIR})
    add_custom_command(OUTPUT ${blob} ${blob}.provenance
      COMMAND malvoran-convert ${MALVORAN_TYCHO2_DIR} ${blob}
      ${record}
      DEPENDS malvoran-convert ${source_stamp} ${tycho2_files} ${MALVORAN_PROVENANCE_WRITER}
      COMMENT "Converting the Tycho-2 catalogue from ${MALVORAN_TYCHO2_DIR}")
    add_custom_target(catalog_blob ALL DEPENDS ${blob})
    message(STATUS "Catalogue: embedding the real Tycho-2 catalogue from ${MALVORAN_TYCHO2_DIR}")
  else()
    set(blob ${CMAKE_BINARY_DIR}/catalog.blob)
    file(CONFIGURE OUTPUT ${source_stamp} CONTENT "the generated sample sky\n")
    malvoran_provenance_commands(record ${blob} sample-sky "")
    add_custom_command(OUTPUT ${blob} ${blob}.provenance
      COMMAND malvoran-sample-sky ${blob}
      ${record}
      DEPENDS malvoran-sample-sky ${source_stamp} ${MALVORAN_PROVENANCE_WRITER}
      COMMENT "Generating the sample sky")
    add_custom_target(catalog_blob ALL DEPENDS ${blob})
    message(STATUS "Catalogue: embedding a GENERATED SAMPLE SKY, not the real Tycho-2 catalogue. "
                   "To embed the real one, configure with -DMALVORAN_TYCHO2_DIR=<folder with tyc2.dat.*>")
  endif()
  set(MALVORAN_BLOB_PATH ${blob} PARENT_SCOPE)
  malvoran_provenance_library(${blob})
  malvoran_supplement_blob(${blob})
  set(MALVORAN_SUPPLEMENT_BLOB_PATH ${MALVORAN_SUPPLEMENT_BLOB_PATH} PARENT_SCOPE)

  set(MALVORAN_BLOB_PATH ${blob})
  # loadCatalog and the lookup of the embedded bytes: the resource on Windows, the linked
  # symbols elsewhere. Each program brings the blob itself: malvoran_embedded_catalog below, or
  # on Windows its own resource script (the dialog programs, some of them without a catalogue).
  if(WIN32)
    add_library(malvoran_catalog_loader STATIC
      ${CMAKE_SOURCE_DIR}/catalog/embedded_blob_resource.cpp ${CMAKE_SOURCE_DIR}/catalog/load_catalog.cpp)
  else()
    add_library(malvoran_catalog_loader STATIC
      ${CMAKE_SOURCE_DIR}/catalog/embedded_blob_linked.cpp ${CMAKE_SOURCE_DIR}/catalog/load_catalog.cpp)
  endif()
  target_link_libraries(malvoran_catalog_loader PUBLIC malvoran_core)

  # The blob itself, for the programs that carry it and nothing else of their own.
  if(WIN32)
    enable_language(RC)
    configure_file(${CMAKE_SOURCE_DIR}/res/catalog_blob.rc.in ${CMAKE_BINARY_DIR}/catalog_blob.rc @ONLY)
    set(carrier ${CMAKE_BINARY_DIR}/catalog_blob.rc)
  else()
    configure_file(${CMAKE_SOURCE_DIR}/catalog/embedded_blob.S.in ${CMAKE_BINARY_DIR}/embedded_blob.S @ONLY)
    set(carrier ${CMAKE_BINARY_DIR}/embedded_blob.S)
  endif()
  add_library(malvoran_embedded_catalog OBJECT ${carrier})
  set_source_files_properties(${carrier} PROPERTIES OBJECT_DEPENDS ${blob})
  target_link_libraries(malvoran_embedded_catalog PUBLIC malvoran_catalog_loader)
  add_dependencies(malvoran_embedded_catalog catalog_blob)

  # The supplement, carried by malvoran-cli alone: a second resource on Windows, linked symbols
  # elsewhere; a build without one carries a lookup that finds nothing.
  set(MALVORAN_SUPPLEMENT_BLOB_PATH ${MALVORAN_SUPPLEMENT_BLOB_PATH})
  if(NOT MALVORAN_SUPPLEMENT_BLOB_PATH)
    add_library(malvoran_embedded_supplement OBJECT ${CMAKE_SOURCE_DIR}/catalog/embedded_supplement_none.cpp)
  elseif(WIN32)
    configure_file(${CMAKE_SOURCE_DIR}/res/supplement_blob.rc.in ${CMAKE_BINARY_DIR}/supplement_blob.rc @ONLY)
    add_library(malvoran_embedded_supplement OBJECT ${CMAKE_BINARY_DIR}/supplement_blob.rc
                ${CMAKE_SOURCE_DIR}/catalog/embedded_supplement_resource.cpp)
    set_source_files_properties(${CMAKE_BINARY_DIR}/supplement_blob.rc PROPERTIES OBJECT_DEPENDS ${MALVORAN_SUPPLEMENT_BLOB_PATH})
  else()
    configure_file(${CMAKE_SOURCE_DIR}/catalog/embedded_supplement.S.in ${CMAKE_BINARY_DIR}/embedded_supplement.S @ONLY)
    add_library(malvoran_embedded_supplement OBJECT ${CMAKE_BINARY_DIR}/embedded_supplement.S
                ${CMAKE_SOURCE_DIR}/catalog/embedded_supplement_linked.cpp)
    set_source_files_properties(${CMAKE_BINARY_DIR}/embedded_supplement.S PROPERTIES OBJECT_DEPENDS ${MALVORAN_SUPPLEMENT_BLOB_PATH})
  endif()
  target_sources(malvoran_embedded_supplement PRIVATE ${CMAKE_SOURCE_DIR}/catalog/load_supplement.cpp)
  target_link_libraries(malvoran_embedded_supplement PUBLIC malvoran_core)
  add_dependencies(malvoran_embedded_supplement supplement_blob)
endfunction()

# The Tycho-2 Supplement 1 blob (catalog/supplement_layout.h), made beside the catalogue blob by
# the target supplement_blob; MALVORAN_SUPPLEMENT_BLOB_PATH names it, or is empty when there is
# none. Where it comes from:
#   -DMALVORAN_SUPPLEMENT_BLOB=<file>  a supplement blob made elsewhere, taken as it is
#   -DMALVORAN_TYCHO2_DIR=<folder>     suppl_1.dat or suppl_1.dat.gz found there, converted
#   (neither)                           the sample supplement, generated to go with the sample sky
# A build that embeds a catalogue blob made elsewhere (the Windows and sanitizer builds) takes the
# supplement.blob the same build made beside it, sample or real. With none beside it, a native
# build of the sample sky (MALVORAN_BLOB_IS_SAMPLE) generates the sample supplement; any other
# has none, the Windows build because it cannot run the tools.
set(MALVORAN_SUPPLEMENT_BLOB "" CACHE FILEPATH "A Tycho-2 Supplement 1 blob to take as it is")

function(malvoran_supplement_blob main_blob)
  set(supplement ${CMAKE_BINARY_DIR}/supplement.blob)
  set(source_stamp ${CMAKE_BINARY_DIR}/supplement-source.txt)
  set(generate_sample OFF)
  if(MALVORAN_SUPPLEMENT_BLOB)
    set(supplement ${MALVORAN_SUPPLEMENT_BLOB})
    message(STATUS "Supplement 1: the blob ${supplement}")
    add_custom_target(supplement_blob)
  elseif(MALVORAN_CATALOG_BLOB)
    get_filename_component(blob_dir "${MALVORAN_CATALOG_BLOB}" DIRECTORY)
    if(EXISTS ${blob_dir}/supplement.blob)
      set(supplement ${blob_dir}/supplement.blob)
      message(STATUS "Supplement 1: the blob beside the catalogue, ${supplement}")
      add_custom_target(supplement_blob)
    elseif(MALVORAN_BLOB_IS_SAMPLE AND NOT CMAKE_CROSSCOMPILING)
      set(generate_sample ON)
    else()
      set(supplement "")
      add_custom_target(supplement_blob)
      message(STATUS "Supplement 1: none (no supplement.blob beside ${MALVORAN_CATALOG_BLOB}; "
                     "pass -DMALVORAN_SUPPLEMENT_BLOB=<file> to name one)")
    endif()
  elseif(MALVORAN_TYCHO2_DIR)
    set(suppl_1 "")
    foreach(name suppl_1.dat suppl_1.dat.gz)
      if(NOT suppl_1 AND EXISTS ${MALVORAN_TYCHO2_DIR}/${name})
        set(suppl_1 ${MALVORAN_TYCHO2_DIR}/${name})
      endif()
    endforeach()
    if(suppl_1)
      file(CONFIGURE OUTPUT ${source_stamp} CONTENT "${suppl_1}\n")
      add_custom_command(OUTPUT ${supplement}
        COMMAND malvoran-convert-supplement ${suppl_1} ${supplement}
        DEPENDS malvoran-convert-supplement ${source_stamp} ${suppl_1}
        COMMENT "Converting Tycho-2 Supplement 1 from ${suppl_1}")
      add_custom_target(supplement_blob ALL DEPENDS ${supplement})
      message(STATUS "Supplement 1: converting the real one from ${suppl_1}")
    else()
      # No sample in its place: the real catalogue goes only with the real supplement. Building
      # the target says so again.
      string(CONCAT missing "there is no suppl_1.dat or suppl_1.dat.gz in ${MALVORAN_TYCHO2_DIR}, so no "
                            "Supplement 1 blob can be made: place Tycho-2 Supplement 1 there (CDS I/259, "
                            "suppl_1.dat.gz) and configure again")
      message(WARNING "Supplement 1: ${missing}")
      # A sample supplement left here by an earlier build must not pass for this catalogue's
      # (a build embedding this blob takes the supplement.blob beside it).
      file(REMOVE ${supplement})
      set(supplement "")
      add_custom_target(supplement_blob
        COMMAND ${CMAKE_COMMAND} -E echo "Supplement 1: ${missing}"
        COMMAND ${CMAKE_COMMAND} -E false)
    endif()
  else()
    set(generate_sample ON)
  endif()
  if(generate_sample)
    file(CONFIGURE OUTPUT ${source_stamp} CONTENT "the sample supplement of ${main_blob}\n")
    add_custom_command(OUTPUT ${supplement}
      COMMAND malvoran-sample-supplement ${main_blob} ${supplement}
      DEPENDS malvoran-sample-supplement ${source_stamp} ${main_blob}
      COMMENT "Generating the sample Supplement 1")
    add_custom_target(supplement_blob ALL DEPENDS ${supplement})
    add_dependencies(supplement_blob catalog_blob)
    message(STATUS "Supplement 1: a GENERATED SAMPLE, not the real Tycho-2 Supplement 1")
  endif()
  set(MALVORAN_SUPPLEMENT_BLOB_PATH ${supplement} PARENT_SCOPE)
endfunction()
