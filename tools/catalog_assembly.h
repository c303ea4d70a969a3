// The last step shared by the converter and the sample-sky generator: put the records in
// catalogue order, build the cell index and write the blob.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/star_record.h"

// Catalogue order: cell, then magnitude key (brightest first, as binary32), then the 12 tyc
// bytes.
bool catalogOrderLess(const StarRecord& a, const StarRecord& b);

// Sorts the records into catalogue order and returns the 2593 index entries.
std::vector<uint32_t> assembleCatalog(std::vector<StarRecord>& records);

// Writes index then records to a temporary file beside `path` and renames it into place, so a
// failed run leaves no output. On failure returns false with a sentence in `error`.
bool writeCatalogBlob(const std::string& path, const std::vector<uint32_t>& index,
                      const std::vector<StarRecord>& records, std::string& error);
