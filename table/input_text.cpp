// Reading a whole input: copied whole when it is a regular file, read to its end otherwise.
#include "table/input_text.h"

#include <cstring>
#include <fstream>

#include "catalog/file_mapping.h"

namespace {

// The line being read and how long it has grown, across the pieces of an input.
struct LineWatch {
    uint64_t line = 1;
    size_t lineBytes = 0;
};

// Follows the lines through the next piece of the input: false when one grows past the cap.
bool linesWithinCap(LineWatch& watch, std::string_view piece) {
    for (;;) {
        const void* lineFeed = std::memchr(piece.data(), '\n', piece.size());
        const size_t length = lineFeed ? static_cast<size_t>(static_cast<const char*>(lineFeed) - piece.data()) : piece.size();
        if (length > kInputLineLimitBytes - watch.lineBytes) return false;
        if (!lineFeed) {
            watch.lineBytes += length;
            return true;
        }
        watch.lineBytes = 0;
        ++watch.line;
        piece.remove_prefix(length + 1);
    }
}

std::string tooLarge(const std::string& name) {
    return name + ": too large: an input may hold at most " + std::to_string(kInputLimitBytes) + " bytes (2 GiB)";
}

std::string lineTooLarge(const std::string& name, const LineWatch& watch) {
    return name + ":" + std::to_string(watch.line) + ": the line is too large: a line may hold at most " +
           std::to_string(kInputLineLimitBytes) + " bytes (1 MiB)";
}

// Appends the pieces that `read` gives (0 at the end) to bytes, within the limits; nothing but
// the reason when a limit is passed, and an empty reason when reading failed.
template <typename Read>
bool readWithinLimits(Read read, const std::string& name, std::string& bytes, std::string& reason) {
    char buffer[1 << 16];
    LineWatch watch;
    size_t got;
    while ((got = read(buffer, sizeof buffer)) > 0) {
        if (got > kInputLimitBytes - bytes.size()) {
            reason = tooLarge(name);
            return false;
        }
        if (!linesWithinCap(watch, std::string_view(buffer, got))) {
            reason = lineTooLarge(name, watch);
            return false;
        }
        bytes.append(buffer, got);
    }
    return true;
}

}  // namespace

std::optional<InputText> readInputStream(std::FILE* in, std::string& reason) {
    InputText input;
    input.name = "<stdin>";
    reason.clear();
    const bool read = readWithinLimits([in](char* buffer, size_t size) { return std::fread(buffer, 1, size, in); },
                                       input.name, input.owned, reason);
    if (!read || std::ferror(in)) {
        if (reason.empty()) reason = "cannot read standard input";
        return std::nullopt;
    }
    return input;
}

std::optional<InputText> readInputFile(const std::filesystem::path& path, std::string name, std::string& reason) {
    InputText input;
    input.name = std::move(name);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        reason = "cannot read " + input.name + ": it is a folder";
        return std::nullopt;
    }
    if (std::filesystem::is_regular_file(path, error)) {
        const uintmax_t size = std::filesystem::file_size(path, error);
        if (!error && size > kInputLimitBytes) {
            reason = tooLarge(input.name);
            return std::nullopt;
        }
        // One byte past the cap tells a file that grew past it since its size was asked.
        if (std::optional<BlobBytes> copy = copyFileIntoMemory(path, kInputLimitBytes + 1)) {
            input.copied = std::string_view(reinterpret_cast<const char*>(copy->data), copy->size);
            input.isCopied = true;
            LineWatch watch;
            if (input.copied.size() > kInputLimitBytes) {
                reason = tooLarge(input.name);
                return std::nullopt;
            }
            if (!linesWithinCap(watch, input.copied)) {
                reason = lineTooLarge(input.name, watch);
                return std::nullopt;
            }
            return input;
        }
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = "cannot read " + input.name;
        return std::nullopt;
    }
    reason.clear();
    const bool read = readWithinLimits(
        [&file](char* buffer, size_t size) {
            file.read(buffer, static_cast<std::streamsize>(size));
            return static_cast<size_t>(file.gcount());
        },
        input.name, input.owned, reason);
    if (!read || file.bad()) {
        if (reason.empty()) reason = "cannot read " + input.name;
        return std::nullopt;
    }
    return input;
}

std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}
