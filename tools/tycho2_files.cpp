// Reading the Tycho-2 distribution files of a folder, checking the whole and writing the blob.
#include "tools/tycho2_files.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <utility>

#include "tools/catalog_assembly.h"
#include "tools/published_figures.h"
#include "tools/tycho2_record.h"

namespace {

namespace fs = std::filesystem;

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

// `name` or `name`.gz in the folder, the plain file first; empty when neither exists.
std::string existingFile(const fs::path& folder, const std::string& name) {
    std::error_code ignored;
    for (const std::string& candidate : {name, name + ".gz"}) {
        fs::path path = folder / candidate;
        if (fs::is_regular_file(path, ignored)) return path.string();
    }
    return {};
}

// "tyc2.dat.03:1234" for the record `index` of the records read so far, each file's records
// being its lines in order.
std::string recordOrigin(const std::vector<std::string>& paths,
                         const std::vector<size_t>& recordsBeforeFile, size_t index) {
    size_t file = std::upper_bound(recordsBeforeFile.begin(), recordsBeforeFile.end(), index) -
                  recordsBeforeFile.begin() - 1;
    return fileName(paths[file]) + ":" + numberText(index - recordsBeforeFile[file] + 1);
}

// The ten digits of a tyc as one number, which orders like the tyc bytes.
uint64_t tycNumber(const StarRecord& r) {
    uint64_t number = 0;
    for (char c : r.tyc)
        if (c != ' ') number = number * 10 + static_cast<uint64_t>(c - '0');
    return number;
}

// "TYC 1-8-1" for the number of tycNumber.
std::string tycDesignation(uint64_t tyc) {
    return "TYC " + numberText(tyc / 1'000'000) + "-" + numberText(tyc / 10 % 100'000) + "-" +
           numberText(tyc % 10);
}

std::string tycDesignation(const StarRecord& r) { return tycDesignation(tycNumber(r)); }

// The first tyc carried twice, reported at its second occurrence.
bool checkUniqueTyc(const std::vector<StarRecord>& records, const std::vector<std::string>& paths,
                    const std::vector<size_t>& recordsBeforeFile, std::string& error) {
    std::vector<std::pair<uint64_t, uint32_t>> keys(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        keys[i] = {tycNumber(records[i]), static_cast<uint32_t>(i)};
    std::sort(keys.begin(), keys.end());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].first != keys[i - 1].first) continue;
        const StarRecord& twice = records[keys[i].second];
        error = recordOrigin(paths, recordsBeforeFile, keys[i].second) +
                ": field TYC1 TYC2 TYC3: " + tycDesignation(twice) + " already read at " +
                recordOrigin(paths, recordsBeforeFile, keys[i - 1].second);
        return false;
    }
    return true;
}

// The total is wrong: the count and each file's count, so the odd file shows.
std::string wrongTotal(const std::string& folder, uint64_t total, uint32_t expectedRecordCount,
                       const std::vector<std::pair<std::string, uint32_t>>& fileCounts) {
    std::string text = "read " + numberText(total) + " records in " + folder + ", expected " +
                       numberText(expectedRecordCount) + "; records in each file:";
    for (const auto& [name, count] : fileCounts) text += "\n  " + name + " " + numberText(count);
    return text;
}

// The tyc numbers of one file with the line each was read at: open addressing on the number
// (never 0, since every part of a tyc is at least 1), doubled whenever half full, so it grows
// with the records read: 12 bytes a slot, at most 4 slots a record.
struct TycLines {
    std::vector<uint64_t> tyc = std::vector<uint64_t>(1024, 0);
    std::vector<uint32_t> line = std::vector<uint32_t>(1024, 0);
    size_t count = 0;
};

size_t tycSlot(const TycLines& table, uint64_t tyc) {
    const size_t mask = table.tyc.size() - 1;
    // Fibonacci hashing spreads the dense, ordered numbers of one file over the table.
    size_t slot = static_cast<size_t>((tyc * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    while (table.tyc[slot] != 0 && table.tyc[slot] != tyc) slot = (slot + 1) & mask;
    return slot;
}

// The line `tyc` was read at before, or 0 when it is new (it is then kept with `line`).
uint32_t earlierLineOf(TycLines& table, uint64_t tyc, uint32_t line) {
    size_t slot = tycSlot(table, tyc);
    if (table.tyc[slot] == tyc) return table.line[slot];
    if ((table.count + 1) * 2 > table.tyc.size()) {
        TycLines bigger;
        bigger.tyc.assign(table.tyc.size() * 2, 0);
        bigger.line.assign(table.tyc.size() * 2, 0);
        for (size_t i = 0; i < table.tyc.size(); ++i) {
            if (table.tyc[i] == 0) continue;
            size_t to = tycSlot(bigger, table.tyc[i]);
            bigger.tyc[to] = table.tyc[i];
            bigger.line[to] = table.line[i];
        }
        bigger.count = table.count;
        table = std::move(bigger);
        slot = tycSlot(table, tyc);
    }
    table.tyc[slot] = tyc;
    table.line[slot] = line;
    ++table.count;
    return 0;
}

// One line without its LF; `complete` is false for a last line that had no line end. A CR
// just before the LF belongs to the line end; any other CR is a line end of another system,
// or damage, and is refused.
bool takeLine(std::string_view line, bool complete, const std::string& where, StarRecord& record,
              std::string& error) {
    if (complete && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (size_t cr = line.find('\r'); cr != std::string_view::npos) {
        error = where + ": carriage return without line feed in column " + numberText(cr + 1);
        return false;
    }
    std::string reason;
    if (!parseTycho2Record(line, record, reason)) {
        error = where + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace

std::string tycho2FileName(int number) {
    return std::string("tyc2.dat.") + static_cast<char>('0' + number / 10) +
           static_cast<char>('0' + number % 10);
}

bool findTycho2Files(const std::string& folder, std::vector<std::string>& paths,
                     std::string& error) {
    paths.clear();
    const fs::path dir(folder);
    bool anyTycho2File = false;
    for (int n = 0; n < kTycho2FileCount && !anyTycho2File; ++n)
        anyTycho2File = !existingFile(dir, tycho2FileName(n)).empty();
    if (!anyTycho2File) {
        std::string catalog = existingFile(dir, "catalog.dat");
        if (catalog.empty()) {
            error = "no tyc2.dat.00 ... tyc2.dat.19 and no catalog.dat (plain or .gz) in " + folder;
            return false;
        }
        paths.push_back(catalog);
        return true;
    }
    for (int n = 0; n < kTycho2FileCount; ++n) {
        std::string path = existingFile(dir, tycho2FileName(n));
        if (path.empty()) {
            error = tycho2FileName(n) + ": missing (neither it nor " + tycho2FileName(n) +
                    ".gz is in " + folder + ")";
            paths.clear();
            return false;
        }
        paths.push_back(path);
    }
    return true;
}

uint32_t tycho2MaxRecords(const std::string& path) {
    return fileName(path).rfind("tyc2.dat.", 0) == 0 ? kTycho2PartMaxRecords : kRecordCount;
}

bool scanTycho2File(const std::string& path, uint32_t maxRecords,
                    const std::function<void(const StarRecord&, uint32_t line)>& onRecord,
                    uint32_t& recordCount, std::string& error) {
    recordCount = 0;
    const std::string name = fileName(path);
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = name + ": cannot open " + path;
        return false;
    }
    gzbuffer(in, 1 << 16);

    TycLines seen;
    std::string pending;  // read text from the start of the current line on
    uint32_t lineNumber = 0;
    auto where = [&] { return name + ":" + numberText(lineNumber); };
    // One line, the last one when it had no line end; false stops the reading.
    auto take = [&](std::string_view line, bool complete) {
        ++lineNumber;
        if (lineNumber > maxRecords) {
            error = where() + ": more records than a file of the catalogue holds (at most " +
                    numberText(maxRecords) + ")";
            return false;
        }
        StarRecord record;
        if (!takeLine(line, complete, where(), record, error)) return false;
        if (uint32_t earlier = earlierLineOf(seen, tycNumber(record), lineNumber)) {
            error = where() + ": field TYC1 TYC2 TYC3: " + tycDesignation(record) +
                    " already read at " + name + ":" + numberText(earlier);
            return false;
        }
        recordCount = lineNumber;
        onRecord(record, lineNumber);
        return true;
    };
    // The file is read as it inflates and left at its first bad line: a small download that
    // inflates to gigabytes costs no more than its first lines.
    char chunk[1 << 16];
    for (;;) {
        int got = gzread(in, chunk, sizeof chunk);
        if (got < 0) {
            int code;
            error = name + ": cannot read after line " + numberText(lineNumber) + ": " +
                    gzerror(in, &code);
            gzclose_r(in);
            return false;
        }
        if (got == 0) break;
        pending.append(chunk, static_cast<size_t>(got));
        size_t start = 0;
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            if (!take(std::string_view(pending).substr(start, end - start), true)) {
                gzclose_r(in);
                return false;
            }
        }
        pending.erase(0, start);
        // A line longer than a record and its CR is wrong already; do not wait for its end.
        if (pending.size() > kTycho2RecordChars + 1) {
            ++lineNumber;
            size_t cr = pending.find('\r');
            error = cr < pending.size() - 1
                        ? where() + ": carriage return without line feed in column " +
                              numberText(cr + 1)
                        : where() + ": line longer than 206 characters and its line end";
            gzclose_r(in);
            return false;
        }
    }
    // gzread reports cut-off gzip data as a plain end of file; the close tells.
    int closed = gzclose_r(in);
    if (closed == Z_BUF_ERROR) {
        error = name + ": compressed data cut short after line " + numberText(lineNumber) +
                " (truncated .gz file)";
        return false;
    }
    if (closed != Z_OK) {
        error = name + ": read error after line " + numberText(lineNumber);
        return false;
    }
    if (!pending.empty()) return take(pending, false);
    return true;
}

bool readTycho2File(const std::string& path, std::vector<StarRecord>& records, std::string& error) {
    uint32_t count = 0;
    return scanTycho2File(
        path, tycho2MaxRecords(path),
        [&](const StarRecord& record, uint32_t) { records.push_back(record); }, count, error);
}

bool readTycho2Folder(const std::string& folder, uint32_t expectedRecordCount,
                      std::vector<StarRecord>& records, std::string& error, std::FILE* progress) {
    std::vector<std::string> paths;
    if (!findTycho2Files(folder, paths, error)) return false;
    records.clear();
    records.reserve(expectedRecordCount);
    std::vector<size_t> recordsBeforeFile;
    std::vector<std::pair<std::string, uint32_t>> fileCounts;
    for (const std::string& path : paths) {
        recordsBeforeFile.push_back(records.size());
        if (!readTycho2File(path, records, error)) return false;
        fileCounts.emplace_back(fileName(path),
                                static_cast<uint32_t>(records.size() - recordsBeforeFile.back()));
        if (progress != nullptr)
            std::fprintf(progress, "%s: %s records\n", path.c_str(),
                         numberText(fileCounts.back().second).c_str());
    }
    if (records.size() != expectedRecordCount) {
        error = wrongTotal(folder, records.size(), expectedRecordCount, fileCounts);
        return false;
    }
    return checkUniqueTyc(records, paths, recordsBeforeFile, error);
}

bool checkTycho2Folder(const std::string& folder, uint32_t expectedRecordCount,
                       std::vector<std::pair<std::string, uint32_t>>& fileCounts,
                       std::string& error) {
    fileCounts.clear();
    std::vector<std::string> paths;
    if (!findTycho2Files(folder, paths, error)) return false;
    // Each identifier with where it was read. Past the expected count the total is wrong
    // anyway, so no more are kept and the memory stays bounded by the expected count.
    struct TycOrigin {
        uint64_t tyc;
        uint32_t file, line;
    };
    std::vector<TycOrigin> origins;
    origins.reserve(expectedRecordCount);
    uint64_t total = 0;
    for (uint32_t file = 0; file < paths.size(); ++file) {
        uint32_t count = 0;
        bool read = scanTycho2File(
            paths[file], tycho2MaxRecords(paths[file]),
            [&](const StarRecord& record, uint32_t line) {
                if (origins.size() < expectedRecordCount)
                    origins.push_back({tycNumber(record), file, line});
            },
            count, error);
        fileCounts.emplace_back(fileName(paths[file]), count);
        if (!read) return false;
        total += count;
    }
    if (total != expectedRecordCount) {
        error = "read " + numberText(total) + " records in " + folder + ", expected " +
                numberText(expectedRecordCount);
        return false;
    }
    std::sort(origins.begin(), origins.end(), [](const TycOrigin& a, const TycOrigin& b) {
        return a.tyc != b.tyc ? a.tyc < b.tyc : a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    for (size_t i = 1; i < origins.size(); ++i) {
        if (origins[i].tyc != origins[i - 1].tyc) continue;
        auto place = [&](const TycOrigin& o) {
            return fileName(paths[o.file]) + ":" + numberText(o.line);
        };
        error = place(origins[i]) + ": field TYC1 TYC2 TYC3: " + tycDesignation(origins[i].tyc) +
                " already read at " + place(origins[i - 1]);
        return false;
    }
    return true;
}

bool convertTycho2Folder(const std::string& folder, const std::string& blobPath,
                         uint32_t expectedRecordCount, std::string& error, std::FILE* progress) {
    std::vector<StarRecord> records;
    if (!readTycho2Folder(folder, expectedRecordCount, records, error, progress)) return false;
    std::vector<uint32_t> index = assembleCatalog(records);
    if (!writeCatalogBlob(blobPath, index, records, error)) return false;
    if (progress != nullptr) {
        std::fprintf(progress, "wrote %s: %s records\n", blobPath.c_str(),
                     numberText(records.size()).c_str());
        const Catalog catalog{index.data(), records.data()};
        std::fputs(publishedFiguresReport(blobPath, comparePublishedFigures(catalog)).c_str(),
                   progress);
    }
    return true;
}
