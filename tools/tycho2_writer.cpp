// Writing catalogue records as the public Tycho-2 distribution files.
#include "tools/tycho2_writer.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>

#include "catalog/output_file.h"
#include "tools/tycho2_files.h"
#include "tools/tycho2_record.h"

namespace {

namespace fs = std::filesystem;

std::string tycText(const StarRecord& r) { return std::string(r.tyc, sizeof r.tyc); }

// An angle of 1e-8 deg as F12.8 text, from the integer alone.
std::string angleText(int64_t angleE8) {
    uint64_t magnitude = angleE8 < 0 ? static_cast<uint64_t>(-angleE8) : static_cast<uint64_t>(angleE8);
    std::string fraction = numberText(magnitude % 100'000'000);
    fraction.insert(0, 8 - fraction.size(), '0');
    return (angleE8 < 0 ? "-" : "") + numberText(magnitude / 100'000'000) + "." + fraction;
}

// A binary32 as fixed text with `decimals` digits: the exact value rounded once.
std::string fixedText(float value, int decimals) {
    char text[64];
    std::to_chars_result result = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                                std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

// The line under construction: blanks, the '|' separators, then the fields put in.
struct LineBuilder {
    std::string line;
    std::string error;

    LineBuilder() : line(kTycho2RecordChars, ' ') {
        for (size_t f = 0; f + 1 < kTycho2Fields.size(); ++f)
            line[kTycho2Fields[f].lastColumn] = '|';  // the column after the field, 0-based
    }

    // Right-aligns `text` in the field with this label; false when it does not fit.
    bool put(std::string_view label, std::string_view text) {
        for (const Tycho2Field& field : kTycho2Fields) {
            if (field.label != label) continue;
            size_t width = field.lastColumn - field.firstColumn + 1;
            if (text.size() > width) {
                error = "field " + std::string(label) + ": \"" + std::string(text) +
                        "\" is wider than its " + numberText(width) + " columns";
                return false;
            }
            line.replace(field.lastColumn - text.size(), text.size(), text);
            return true;
        }
        error = "no field " + std::string(label);
        return false;
    }
};

bool isAbsent(float value) { return value != value; }

// text as gzip: zlib's gzip stream at level 6, whose header carries no file name and a zero
// time stamp.
bool gzipText(const std::string& text, std::string& gzip, std::string& error) {
    z_stream stream{};
    if (text.size() > (uInt{1} << 31)) {  // one file of the catalogue is some 26 MB
        error = "cannot compress more than 2 GiB in one go";
        return false;
    }
    if (deflateInit2(&stream, 6, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        error = "cannot start the gzip compression";
        return false;
    }
    gzip.resize(deflateBound(&stream, text.size()));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(gzip.data());
    stream.avail_out = static_cast<uInt>(gzip.size());
    const bool ended = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    gzip.resize(stream.total_out);
    deflateEnd(&stream);
    if (!ended) error = "cannot compress the text with gzip";
    return ended;
}

// Writes the file whole or not at all; a name that holds no regular file is left alone.
bool writeFileAtomically(const fs::path& path, const std::string& text, bool gzip,
                         std::string& error) {
    std::string compressed;
    if (gzip && !gzipText(text, compressed, error)) return false;
    return writeWholeFile(path, gzip ? compressed : text, NonRegularName::Refuse, error);
}

}  // namespace

bool formatTycho2Line(const StarRecord& r, std::string& line, std::string& error) {
    LineBuilder b;
    const bool noProperMotion = isAbsent(r.pmRa) && isAbsent(r.pmDec);
    const std::string position[2] = {angleText(r.raE8), angleText(r.decE8)};
    bool ok = b.put("TYC1 TYC2 TYC3", tycText(r));
    if (noProperMotion) {
        // An 'X' star: only the observed position, no mean position, no astrometric errors.
        ok = ok && b.put("pflag", "X");
    } else {
        ok = ok && b.put("RAmdeg", position[0]) && b.put("DEmdeg", position[1]) &&
             b.put("pmRA", fixedText(r.pmRa, 1)) && b.put("pmDE", fixedText(r.pmDec, 1)) &&
             b.put("e_RAmdeg", "50") && b.put("e_DEmdeg", "48") && b.put("e_pmRA", "1.6") &&
             b.put("e_pmDE", "1.5") && b.put("EpRAm", "1982.40") && b.put("EpDEm", "1981.75") &&
             b.put("Num", "5") && b.put("q_RAmdeg", "1.0") && b.put("q_DEmdeg", "0.9") &&
             b.put("q_pmRA", "1.0") && b.put("q_pmDE", "0.9");
    }
    if (!isAbsent(r.bt)) ok = ok && b.put("BTmag", fixedText(r.bt, 3)) && b.put("e_BTmag", "0.120");
    if (!isAbsent(r.vt)) ok = ok && b.put("VTmag", fixedText(r.vt, 3)) && b.put("e_VTmag", "0.095");
    ok = ok && b.put("prox", "999");
    if (r.hip != 0) ok = ok && b.put("HIP CCDM", numberText(static_cast<uint64_t>(r.hip)) + "   ");
    ok = ok && b.put("RAdeg", position[0]) && b.put("DEdeg", position[1]) &&
         b.put("EpRA-1990", "1.71") && b.put("EpDE-1990", "1.64") && b.put("e_RAdeg", "61.2") &&
         b.put("e_DEdeg", "58.9") && b.put("corr", "-0.1");
    if (!ok) {
        error = "TYC " + tycText(r) + ": " + b.error;
        return false;
    }

    // The line must read back as the very same record, or the round trip would not be exact.
    StarRecord back;
    std::string reason;
    if (!parseTycho2Record(b.line, back, reason)) {
        error = "TYC " + tycText(r) + ": the written line does not read back: " + reason;
        return false;
    }
    if (std::memcmp(&back, &r, sizeof r) != 0) {
        error = "TYC " + tycText(r) + ": the written line reads back as other values";
        return false;
    }
    line = std::move(b.line);
    return true;
}

bool readCatalogBlobRecords(const std::string& blobPath, std::vector<StarRecord>& records,
                            std::string& error) {
    std::ifstream in(blobPath, std::ios::binary);
    if (!in) {
        error = "cannot open " + blobPath;
        return false;
    }
    in.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    if (size < kIndexBytes || (size - kIndexBytes) % kRecordBytes != 0) {
        error = blobPath + " is " + numberText(size) + " bytes, not an index and whole records";
        return false;
    }
    records.resize((size - kIndexBytes) / kRecordBytes);
    in.seekg(kIndexBytes);
    if (!in.read(reinterpret_cast<char*>(records.data()),
                 static_cast<std::streamsize>(records.size() * kRecordBytes))) {
        error = "cannot read " + blobPath;
        return false;
    }
    return true;
}

bool writeTycho2Files(std::vector<StarRecord> records, const std::string& folder,
                      std::string& error) {
    if (records.size() > size_t{kTycho2RecordsPerFile} * kTycho2FileCount) {
        error = numberText(records.size()) + " records do not fit twenty files";
        return false;
    }
    std::sort(records.begin(), records.end(), [](const StarRecord& a, const StarRecord& b) {
        return std::memcmp(a.tyc, b.tyc, sizeof a.tyc) < 0;
    });

    std::string readMe =
        "Tycho-2 main catalogue files written by malvoran-write-tycho2 from a Malvoran catalogue\n"
        "blob. They have the layout of CDS catalogue I/259 (tyc2.dat: records of 206 characters\n"
        "and CR LF, in TYC order, 127,000 per file, gzip-compressed), but they hold the records\n"
        "of that blob, which may be the generated sample sky: they are test data, not the\n"
        "Tycho-2 catalogue.\n\n"
        "File             Records\n";
    std::string line;
    for (int n = 0; n < kTycho2FileCount; ++n) {
        size_t first = std::min(records.size(), size_t{kTycho2RecordsPerFile} * n);
        size_t last = n + 1 == kTycho2FileCount
                          ? records.size()
                          : std::min(records.size(), size_t{kTycho2RecordsPerFile} * (n + 1));
        std::string text;
        text.reserve((last - first) * (kTycho2RecordChars + 2));
        for (size_t i = first; i < last; ++i) {
            if (!formatTycho2Line(records[i], line, error)) return false;
            text += line;
            text += "\r\n";
        }
        const std::string name = tycho2FileName(n) + ".gz";
        if (!writeFileAtomically(fs::path(folder) / name, text, true, error)) return false;
        readMe += name + std::string(17 - name.size(), ' ') + numberText(last - first) + "\n";
    }
    return writeFileAtomically(fs::path(folder) / "ReadMe", readMe, false, error);
}
