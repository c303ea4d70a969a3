// Reading Tycho-2 Supplement 1 from its distribution file and converting it into the supplement
// blob.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/suppl1_record.h"

// The distribution file's name; it usually comes gzip-compressed, with ".gz" appended.
inline constexpr const char* kSuppl1FileName = "suppl_1.dat";

// Appends the stars of one file, plain or gzip (zlib reads both). Every line is a record of 122
// characters ended by LF or CR LF, in any mix; only the last may lack its line end. A carriage
// return anywhere else, a line of another length or a bad field stops the reading with
// "suppl_1.dat.gz:1234: field BTmag: ..."; so does gzip data cut short. A line is never held
// longer than a record and its line end.
bool readSuppl1File(const std::string& path, std::vector<SupplementStar>& stars, std::string& error);

// Reads the file and checks the whole: exactly `expectedRecordCount` records (17,588 for the
// real supplement) and no tyc twice.
bool readSuppl1(const std::string& path, uint32_t expectedRecordCount, std::vector<SupplementStar>& stars,
                std::string& error);

// The whole conversion: read the file, put the stars in catalogue order, write the blob to
// `blobPath`. A failure leaves no file at `blobPath` that was not there before. Progress goes to
// `progress` when not null.
bool convertSuppl1File(const std::string& path, const std::string& blobPath, uint32_t expectedRecordCount,
                       std::string& error, std::FILE* progress);
