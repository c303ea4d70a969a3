// Reading the Tycho-2 Supplement 1 file, checking the whole and writing the supplement blob.
#include "tools/suppl1_file.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

#include "tools/supplement_blob.h"

namespace {

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The ten digits of a tyc as one number, which orders like the tyc bytes.
uint64_t tycNumber(const StarRecord& r) {
    uint64_t number = 0;
    for (char c : r.tyc)
        if (c != ' ') number = number * 10 + static_cast<uint64_t>(c - '0');
    return number;
}

// "TYC 2-1127-2" from the 12 tyc bytes.
std::string tycDesignation(const StarRecord& r) {
    const std::string_view tyc(r.tyc, sizeof r.tyc);
    auto part = [&](size_t offset, size_t length) {
        uint32_t value = 0;
        for (char c : tyc.substr(offset, length)) value = value * 10 + static_cast<uint32_t>(c - '0');
        return numberText(value);
    };
    return "TYC " + part(0, 4) + "-" + part(5, 5) + "-" + part(11, 1);
}

// One line without its LF; a CR before the LF is its line end, any other CR an error.
bool takeLine(std::string_view line, const std::string& where, std::vector<SupplementStar>& stars,
              std::string& error) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos) {
        error = where + ": carriage return inside the line (a line ends in LF or CR LF)";
        return false;
    }
    SupplementStar star;
    std::string reason;
    if (!parseSuppl1Record(line, star, reason)) {
        error = where + ": " + reason;
        return false;
    }
    stars.push_back(star);
    return true;
}

}  // namespace

bool readSuppl1File(const std::string& path, std::vector<SupplementStar>& stars, std::string& error) {
    const std::string name = fileName(path);
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = name + ": cannot open " + path;
        return false;
    }
    std::string pending;  // read text from the start of the current line on
    uint64_t lineNumber = 0;
    auto where = [&] { return name + ":" + numberText(lineNumber); };
    char chunk[1 << 16];
    for (;;) {
        const int got = gzread(in, chunk, sizeof chunk);
        if (got < 0) {
            int code;
            error = name + ": cannot read after line " + numberText(lineNumber) + ": " + gzerror(in, &code);
            gzclose_r(in);
            return false;
        }
        if (got == 0) break;
        pending.append(chunk, static_cast<size_t>(got));
        size_t start = 0;
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            ++lineNumber;
            if (!takeLine(std::string_view(pending).substr(start, end - start), where(), stars, error)) {
                gzclose_r(in);
                return false;
            }
        }
        pending.erase(0, start);
        // A line longer than a record plus CR is wrong already; do not wait for its end.
        if (pending.size() > kSuppl1RecordChars + 1) {
            ++lineNumber;
            const size_t carriageReturn = pending.find('\r');
            error = where() + (carriageReturn < pending.size() - 1
                                   ? ": carriage return inside the line (a line ends in LF or CR LF)"
                                   : ": line longer than 122 characters and its line end");
            gzclose_r(in);
            return false;
        }
    }
    // gzread reports cut-off gzip data as a plain end of file; the close tells.
    const int closed = gzclose_r(in);
    if (closed == Z_BUF_ERROR) {
        error = name + ": compressed data cut short after line " + numberText(lineNumber) + " (truncated .gz file)";
        return false;
    }
    if (closed != Z_OK) {
        error = name + ": read error after line " + numberText(lineNumber);
        return false;
    }
    if (!pending.empty()) {
        ++lineNumber;
        // A last line without its LF: a CR at its end would be a line end missing its LF.
        if (pending.back() == '\r') {
            error = where() + ": carriage return inside the line (a line ends in LF or CR LF)";
            return false;
        }
        return takeLine(pending, where(), stars, error);
    }
    return true;
}

bool readSuppl1(const std::string& path, uint32_t expectedRecordCount, std::vector<SupplementStar>& stars,
                std::string& error) {
    stars.clear();
    stars.reserve(expectedRecordCount);
    if (!readSuppl1File(path, stars, error)) return false;
    const std::string name = fileName(path);
    if (stars.size() != expectedRecordCount) {
        error = "read " + numberText(stars.size()) + " records in " + name + ", expected " +
                numberText(expectedRecordCount);
        return false;
    }
    // Each record is its line, so the line numbers come from the positions in the list.
    std::vector<std::pair<uint64_t, uint32_t>> keys(stars.size());
    for (size_t i = 0; i < stars.size(); ++i) keys[i] = {tycNumber(stars[i].record), static_cast<uint32_t>(i)};
    std::sort(keys.begin(), keys.end());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].first != keys[i - 1].first) continue;
        error = name + ":" + numberText(keys[i].second + 1) + ": field TYC1 TYC2 TYC3: " +
                tycDesignation(stars[keys[i].second].record) + " already read at " + name + ":" +
                numberText(keys[i - 1].second + 1);
        return false;
    }
    return true;
}

bool convertSuppl1File(const std::string& path, const std::string& blobPath, uint32_t expectedRecordCount,
                       std::string& error, std::FILE* progress) {
    std::vector<SupplementStar> stars;
    if (!readSuppl1(path, expectedRecordCount, stars, error)) return false;
    if (progress != nullptr)
        std::fprintf(progress, "%s: %s records\n", path.c_str(), numberText(stars.size()).c_str());
    const std::vector<uint32_t> index = assembleSupplement(stars);
    if (!writeSupplementBlobFile(blobPath, layOutSupplementBlob(index, stars), error)) return false;
    if (progress != nullptr)
        std::fprintf(progress, "wrote %s: %s records\n", blobPath.c_str(), numberText(stars.size()).c_str());
    return true;
}
