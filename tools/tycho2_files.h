// Reading the public Tycho-2 main catalogue from its distribution files and writing the blob.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "catalog/star_record.h"

// The main catalogue comes as twenty files, tyc2.dat.00 to tyc2.dat.19 (each usually with
// ".gz" appended).
inline constexpr int kTycho2FileCount = 20;

// The most records one tyc2.dat.NN may hold: twice the 127,000 of a public part. A file that
// goes on past it is refused at that line, which bounds what reading one file can cost
// (inflated text, time, and the table of its identifiers) whatever the file holds. A
// catalog.dat may hold the whole catalogue and no more.
inline constexpr uint32_t kTycho2PartMaxRecords = 254'000;

// "tyc2.dat.NN" for file number 0 to 19.
std::string tycho2FileName(int number);

// The distribution files in `folder`, in catalogue order: the twenty tyc2.dat.00 ...
// tyc2.dat.19 when any of them is there, otherwise the one catalog.dat. Each may be plain or
// gzip-compressed with ".gz" appended; the plain one is taken when both are there. False with
// a sentence in `error` when a file of the set is missing.
bool findTycho2Files(const std::string& folder, std::vector<std::string>& paths,
                     std::string& error);

// The most records the file at `path` may hold: kTycho2PartMaxRecords for a tyc2.dat.NN,
// the whole catalogue's count for any other name.
uint32_t tycho2MaxRecords(const std::string& path);

// Reads one file, plain or gzip (zlib reads both), as a stream: `onRecord` gets each record
// with its line number, in file order, and the first bad line stops the reading. Every line is
// a record of 206 characters ended by LF or by CR LF (any mix); only the last may lack its line
// end. No tyc may appear twice in the file, and no more than `maxRecords` records may follow
// each other. Errors read "tyc2.dat.03:1234: field BTmag: ..."; damaged or truncated gzip data
// is an error. Memory: a 64 KiB buffer and the file's identifiers (at most 48 bytes a record,
// growing with the records read), so never more than the bound on records allows.
bool scanTycho2File(const std::string& path, uint32_t maxRecords,
                    const std::function<void(const StarRecord&, uint32_t line)>& onRecord,
                    uint32_t& recordCount, std::string& error);

// Appends the records of one file (scanTycho2File with the bound of tycho2MaxRecords).
bool readTycho2File(const std::string& path, std::vector<StarRecord>& records, std::string& error);

// Reads every file of the folder and checks the whole: exactly `expectedRecordCount` records
// (2,539,913 for the real catalogue) and no tyc twice. When the total is wrong, the error
// gives each file's count, so the odd file shows. Progress goes to `progress` when not null.
bool readTycho2Folder(const std::string& folder, uint32_t expectedRecordCount,
                      std::vector<StarRecord>& records, std::string& error, std::FILE* progress);

// The checks of readTycho2Folder without keeping the records: every line of every file, the
// total and no tyc twice across the files. `fileCounts` gets each file's name and record
// count as far as they were read (the error does not repeat them). Memory: the identifiers of at most `expectedRecordCount`
// records, 16 bytes each, besides what scanTycho2File needs for one file.
bool checkTycho2Folder(const std::string& folder, uint32_t expectedRecordCount,
                       std::vector<std::pair<std::string, uint32_t>>& fileCounts,
                       std::string& error);

// The whole conversion: read the folder, put the records in catalogue order, write the blob to
// `blobPath`. A failure leaves no file at `blobPath` that was not there before. When
// `progress` is not null, each file's count goes there, and then how the blob compares with
// the published figures of the catalogue (a warning for each that differs; the blob is
// written all the same).
bool convertTycho2Folder(const std::string& folder, const std::string& blobPath,
                         uint32_t expectedRecordCount, std::string& error, std::FILE* progress);
