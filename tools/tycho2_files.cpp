// Reading the Tycho-2 distribution files of a folder, checking the whole and writing the blob.
#include "tools/tycho2_files.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <utility>

#include "tools/catalog_assembly.h"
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

std::string tycDesignation(const StarRecord& r) {
    std::string_view tyc(r.tyc, sizeof r.tyc);
    auto part = [&](size_t offset, size_t length) {
        uint32_t value = 0;
        for (char c : tyc.substr(offset, length))
            value = value * 10 + static_cast<uint32_t>(c - '0');
        return numberText(value);
    };
    return "TYC " + part(0, 4) + "-" + part(5, 5) + "-" + part(11, 1);
}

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

// One line without its LF; `complete` is false for a last line that had no line end.
bool takeLine(std::string_view line, bool complete, const std::string& where,
              std::vector<StarRecord>& records, std::string& error) {
    if (complete) {
        if (line.empty() || line.back() != '\r') {
            error = where + ": line ends in LF without CR";
            return false;
        }
        line.remove_suffix(1);
    }
    StarRecord record;
    std::string reason;
    if (!parseTycho2Record(line, record, reason)) {
        error = where + ": " + reason;
        return false;
    }
    records.push_back(record);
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

bool readTycho2File(const std::string& path, std::vector<StarRecord>& records, std::string& error) {
    const std::string name = fileName(path);
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = name + ": cannot open " + path;
        return false;
    }
    gzbuffer(in, 1 << 18);

    std::string pending;  // read text from the start of the current line on
    uint64_t lineNumber = 0;
    auto where = [&] { return name + ":" + numberText(lineNumber); };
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
            ++lineNumber;
            if (!takeLine(std::string_view(pending).substr(start, end - start), true, where(),
                          records, error)) {
                gzclose_r(in);
                return false;
            }
        }
        pending.erase(0, start);
        // A line longer than a record plus CR is wrong already; do not wait for its end.
        if (pending.size() > kTycho2RecordChars + 1) {
            ++lineNumber;
            error = where() + ": line longer than 206 characters and CR LF";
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
    if (!pending.empty()) {
        ++lineNumber;
        return takeLine(pending, false, where(), records, error);
    }
    return true;
}

bool readTycho2Folder(const std::string& folder, uint32_t expectedRecordCount,
                      std::vector<StarRecord>& records, std::string& error, std::FILE* progress) {
    std::vector<std::string> paths;
    if (!findTycho2Files(folder, paths, error)) return false;
    records.clear();
    records.reserve(expectedRecordCount);
    std::vector<size_t> recordsBeforeFile;
    for (const std::string& path : paths) {
        recordsBeforeFile.push_back(records.size());
        if (!readTycho2File(path, records, error)) return false;
        if (progress != nullptr)
            std::fprintf(progress, "%s: %s records\n", path.c_str(),
                         numberText(records.size() - recordsBeforeFile.back()).c_str());
    }
    if (records.size() != expectedRecordCount) {
        error = "read " + numberText(records.size()) + " records in " + folder + ", expected " +
                numberText(expectedRecordCount);
        return false;
    }
    return checkUniqueTyc(records, paths, recordsBeforeFile, error);
}

bool convertTycho2Folder(const std::string& folder, const std::string& blobPath,
                         uint32_t expectedRecordCount, std::string& error, std::FILE* progress) {
    std::vector<StarRecord> records;
    if (!readTycho2Folder(folder, expectedRecordCount, records, error, progress)) return false;
    std::vector<uint32_t> index = assembleCatalog(records);
    if (!writeCatalogBlob(blobPath, index, records, error)) return false;
    if (progress != nullptr)
        std::fprintf(progress, "wrote %s: %s records\n", blobPath.c_str(),
                     numberText(records.size()).c_str());
    return true;
}
