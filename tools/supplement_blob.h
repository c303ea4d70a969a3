// The supplement's catalogue order, its cell index and its blob (catalog/supplement_layout.h):
// laid out, written and read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/suppl1_record.h"

// Catalogue order: cell, then magnitude key (vt, else bt, else Hp; brightest first, as
// binary32), then the 12 tyc bytes.
bool supplementOrderLess(const SupplementStar& a, const SupplementStar& b);

// Sorts the stars into catalogue order and returns the 2593 index entries.
std::vector<uint32_t> assembleSupplement(std::vector<SupplementStar>& stars);

// The blob's bytes: the index, the records, then one Hp per record.
std::vector<unsigned char> layOutSupplementBlob(const std::vector<uint32_t>& index,
                                                const std::vector<SupplementStar>& stars);

// Writes the bytes as catalog/output_file.h writes every output, under a temporary name beside
// `path`, flushed and renamed into place once whole, so a failed run leaves no output; only a
// regular file is ever replaced. The supplement's one way to a blob file. On failure returns
// false with a sentence in `error`.
bool writeSupplementBlobFile(const std::string& path, const std::vector<unsigned char>& bytes,
                             std::string& error);

// The stars of a supplement blob file in blob order; false with a sentence in `error` when the
// file cannot be read or its size is not what its last index entry says.
bool readSupplementBlob(const std::string& path, std::vector<SupplementStar>& stars, std::string& error);
