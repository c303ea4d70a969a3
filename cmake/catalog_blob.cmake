# Where the embedded catalogue comes from, and the object library that carries it.
#
#   -DMALVORAN_TYCHO2_DIR=<folder>   convert the public Tycho-2 files found there
#   (neither)                         generate the sample sky
#   -DMALVORAN_CATALOG_BLOB=<file>   embed a blob made elsewhere (the Windows build takes the
#                                     native build's, since its own tools cannot run here)

set(MALVORAN_TYCHO2_DIR "" CACHE PATH
    "Folder with the public Tycho-2 main catalogue (tyc2.dat.00 ... tyc2.dat.19, plain or .gz, or catalog.dat); empty embeds the generated sample sky")
set(MALVORAN_CATALOG_BLOB "" CACHE FILEPATH "A catalogue blob to embed as it is")

function(malvoran_catalog_blob)
  # Names the catalogue the blob is made from. It changes only when the source does, and the
  # blob depends on it, so switching between the sample and the real files remakes the blob
  # even where the old one is newer than the tools.
  set(source_stamp ${CMAKE_BINARY_DIR}/catalog-source.txt)
  if(MALVORAN_CATALOG_BLOB)
    set(blob ${MALVORAN_CATALOG_BLOB})
    message(STATUS "Catalogue: embedding the blob ${blob}")
    add_custom_target(catalog_blob)
  elseif(CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "The Windows build embeds a blob made by the native build: "
                        "pass -DMALVORAN_CATALOG_BLOB=<native build>/catalog.blob")
  elseif(MALVORAN_TYCHO2_DIR)
    set(blob ${CMAKE_BINARY_DIR}/catalog.blob)
    file(CONFIGURE OUTPUT ${source_stamp} CONTENT "Tycho-2 files in ${MALVORAN_TYCHO2_DIR}\n")
    file(GLOB tycho2_files ${MALVORAN_TYCHO2_DIR}/tyc2.dat.* ${MALVORAN_TYCHO2_DIR}/catalog.dat*)
    list(FILTER tycho2_files EXCLUDE REGEX "\\.part$")
    add_custom_command(OUTPUT ${blob}
      COMMAND malvoran-convert ${MALVORAN_TYCHO2_DIR} ${blob}
      DEPENDS malvoran-convert ${source_stamp} ${tycho2_files}
      COMMENT "Converting the Tycho-2 catalogue from ${MALVORAN_TYCHO2_DIR}")
    add_custom_target(catalog_blob ALL DEPENDS ${blob})
    message(STATUS "Catalogue: embedding the real Tycho-2 catalogue from ${MALVORAN_TYCHO2_DIR}")
  else()
    set(blob ${CMAKE_BINARY_DIR}/catalog.blob)
    file(CONFIGURE OUTPUT ${source_stamp} CONTENT "the generated sample sky\n")
    add_custom_command(OUTPUT ${blob}
      COMMAND malvoran-sample-sky ${blob}
      DEPENDS malvoran-sample-sky ${source_stamp}
      COMMENT "Generating the sample sky")
    add_custom_target(catalog_blob ALL DEPENDS ${blob})
    message(STATUS "Catalogue: embedding a GENERATED SAMPLE SKY, not the real Tycho-2 catalogue. "
                   "To embed the real one, configure with -DMALVORAN_TYCHO2_DIR=<folder with tyc2.dat.*>")
  endif()
  set(MALVORAN_BLOB_PATH ${blob} PARENT_SCOPE)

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
endfunction()
