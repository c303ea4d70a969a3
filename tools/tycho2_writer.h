// Writing a catalogue blob back out as the public Tycho-2 distribution files: the twenty
// tyc2.dat.00.gz ... tyc2.dat.19.gz and a ReadMe, so the fetch path can be tested offline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/star_record.h"

// Records per distribution file, as the public catalogue splits them (the last takes the rest).
inline constexpr uint32_t kTycho2RecordsPerFile = 127'000;

// One record as a line of the public format: 206 characters, without the line end. The fields
// the converter reads carry the record's values; the others hold fixed plausible values. A
// record without proper motion is written as a pflag 'X' star (no mean position, the position
// given as the observed one), as the public catalogue does. False with a sentence in `error`
// when a value has no text that reads back to the same bits (such as a magnitude that is not
// the binary32 nearest a number of thousandths).
bool formatTycho2Line(const StarRecord& record, std::string& line, std::string& error);

// The records of a blob file, in blob order; false with a sentence in `error` when the file
// cannot be read or its size is no index plus whole records.
bool readCatalogBlobRecords(const std::string& blobPath, std::vector<StarRecord>& records,
                            std::string& error);

// Writes the records into `folder` (which must exist) in the order of their tyc, as the
// public catalogue orders them: tyc2.dat.NN.gz of kTycho2RecordsPerFile records each, gzip
// with no name and no time stamp so the bytes are the same on every run, and a ReadMe. Each
// line is read back with the converter's parser before it is written: a record that would not
// convert back to the same 48 bytes stops the run. Each file is written under a temporary
// name and renamed when complete.
bool writeTycho2Files(std::vector<StarRecord> records, const std::string& folder,
                      std::string& error);
