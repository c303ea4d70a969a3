# Whether the embedded catalogue blob is the generated sample sky, and the SHA-256 of its bytes.
# Tests whose expectations hold for the sample sky only are registered by this knowledge, which
# configuring decides from where the blob comes, never from its bytes:
#   - a build that generates its blob (no MALVORAN_TYCHO2_DIR, no MALVORAN_CATALOG_BLOB) embeds
#     the sample sky;
#   - a build that embeds a blob made elsewhere (MALVORAN_CATALOG_BLOB), as the Windows build
#     embeds the native build's, reads what the build that made it recorded beside it
#     (BLOB.provenance; cmake/catalog_blob.cmake sets MALVORAN_BLOB_IS_SAMPLE from it).
if(MALVORAN_CATALOG_BLOB)
  set(MALVORAN_EMBEDS_SAMPLE_SKY ${MALVORAN_BLOB_IS_SAMPLE})
elseif(MALVORAN_TYCHO2_DIR)
  set(MALVORAN_EMBEDS_SAMPLE_SKY OFF)
else()
  set(MALVORAN_EMBEDS_SAMPLE_SKY ON)
endif()

# The generator writes these bytes on every machine. A change to it, or to the arithmetic it
# shares with the search, changes them: then the golden outputs in cli/tests/expected need a
# look, and this value the new one.
set(MALVORAN_SAMPLE_SKY_SHA256 815196bd3679b0fffbc21159477fd693b89cf25940a64ef9027a9a2a579bddce)
