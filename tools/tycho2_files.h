// Reading the public Tycho-2 main catalogue from its distribution files and writing the blob.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/star_record.h"

// The main catalogue comes as twenty files, tyc2.dat.00 to tyc2.dat.19 (each usually with
// ".gz" appended).
inline constexpr int kTycho2FileCount = 20;

// "tyc2.dat.NN" for file number 0 to 19.
std::string tycho2FileName(int number);

// The distribution files in `folder`, in catalogue order: the twenty tyc2.dat.00 ...
// tyc2.dat.19 when any of them is there, otherwise the one catalog.dat. Each may be plain or
// gzip-compressed with ".gz" appended; the plain one is taken when both are there. False with
// a sentence in `error` when a file of the set is missing.
bool findTycho2Files(const std::string& folder, std::vector<std::string>& paths,
                     std::string& error);

// Appends the records of one file, plain or gzip (zlib reads both). Every line is a record of
// 206 characters ended by CR LF; only the last may lack its line end. Errors read
// "tyc2.dat.03:1234: field BTmag: ..." and truncated gzip data is an error.
bool readTycho2File(const std::string& path, std::vector<StarRecord>& records, std::string& error);

// Reads every file of the folder and checks the whole: exactly `expectedRecordCount` records
// (2,539,913 for the real catalogue) and no tyc twice. Progress goes to `progress` when not
// null.
bool readTycho2Folder(const std::string& folder, uint32_t expectedRecordCount,
                      std::vector<StarRecord>& records, std::string& error, std::FILE* progress);

// The whole conversion: read the folder, put the records in catalogue order, write the blob to
// `blobPath`. A failure leaves no file at `blobPath` that was not there before.
bool convertTycho2Folder(const std::string& folder, const std::string& blobPath,
                         uint32_t expectedRecordCount, std::string& error, std::FILE* progress);
