// Reading an input a window at a time, the lines watched as they come: a regular file mapped
// where the system allows it (a page cut short meanwhile reads as zeros, and is reported),
// anything else read into the program's own memory.
#include "table/input_window.h"

#include <algorithm>
#include <cstring>

namespace {

// Follows the lines through the next bytes of the input: false when one grows past the cap,
// *failedLineStart then being where that line starts, counted from the piece's start (below 0
// when it began before the piece) and, with countLines, source.line being its line. From each
// line end it jumps to the last line end within the cap's reach, so a piece of short lines
// costs a few looks per MiB; counting them costs a look at every byte, which a mapped file
// leaves until a line is too large.
bool linesWithinCap(InputSource& source, std::string_view piece, bool countLines = true,
                    int64_t* failedLineStart = nullptr) {
    size_t lineStart = 0;  // in piece; the line began source.lineBytes before the piece
    uint64_t lineBytes = source.lineBytes;
    for (;;) {
        const uint64_t room = kInputLineLimitBytes - lineBytes;  // the line's bytes still allowed, line end excluded
        const size_t reach = static_cast<size_t>(std::min<uint64_t>(piece.size() - lineStart, room + 1));
        const size_t lineEnd = reach == 0 ? std::string_view::npos : piece.substr(lineStart, reach).rfind('\n');
        if (lineEnd == std::string_view::npos) {
            if (countLines) source.line += countLineEnds(piece.substr(0, lineStart));
            if (piece.size() - lineStart > room) {
                if (failedLineStart != nullptr)
                    *failedLineStart = static_cast<int64_t>(lineStart) - static_cast<int64_t>(lineBytes);
                return false;
            }
            source.lineBytes = lineBytes + (piece.size() - lineStart);
            return true;
        }
        lineStart += lineEnd + 1;
        lineBytes = 0;
    }
}

// Up to size bytes of the input into bytes; fewer only at its end or on a failure.
size_t readSome(InputSource& source, char* bytes, size_t size) {
    if (source.stream != nullptr) return std::fread(bytes, 1, size, source.stream);
    source.file->read(bytes, static_cast<std::streamsize>(size));
    return static_cast<size_t>(source.file->gcount());
}

std::string cannotRead(const InputSource& source) {
    return source.stream != nullptr ? "cannot read standard input" : "cannot read " + source.name;
}

std::string fileChanged(const InputSource& source) {
    return source.name + ": the file changed while it was being read (it no longer holds the bytes read before)";
}

std::string lineTooLarge(const InputSource& source) {
    return source.name + ":" + std::to_string(source.line) + ": the line is too large: a line may hold at most " +
           std::to_string(kInputLineLimitBytes) + " bytes (1 MiB)";
}

// The window made the file's bytes [offset, offset + size) as mapped now; false when they
// cannot be mapped.
bool mapWindow(const InputSource& source, InputWindow& window, uint64_t offset, size_t size) {
    window.mapped.reset();
    window.mappedStart = nullptr;
    if (size > 0) {
        window.mapped = mapFileRange(*source.mappable, offset, size);
        if (!window.mapped) return false;
        window.mappedStart = window.mapped->data;
    }
    window.offset = offset;
    window.size = size;
    return true;
}

// source.line set to the line of a mapped file that starts at offset, its line ends before it
// counted a window at a time.
bool countLinesBefore(InputSource& source, uint64_t offset) {
    source.line = 1;
    for (uint64_t at = 0; at < offset;) {
        const size_t size = static_cast<size_t>(std::min<uint64_t>(offset - at, kInputWindowBytes));
        const std::shared_ptr<const MappedRange> range = mapFileRange(*source.mappable, at, size);
        if (!range) return false;
        source.line += countLineEnds(std::string_view(range->data, range->size));
        at += size;
    }
    return true;
}

// advanceWindow for a mapped file: the window mapped afresh from its new start.
bool advanceMappedWindow(InputSource& source, InputWindow& window, size_t consumed, size_t capacityBytes,
                         std::string& reason) {
    const uint64_t start = window.offset + std::min(consumed, window.size);
    uint64_t fileBytes = 0;
    if (!currentFileBytes(*source.mappable, fileBytes)) {
        reason = cannotRead(source);
        return false;
    }
    const uint64_t end = std::max(start, std::min(fileBytes, start + capacityBytes));
    if (!mapWindow(source, window, start, static_cast<size_t>(end - start))) {
        reason = cannotRead(source);
        return false;
    }
    window.last = end == std::max(start, fileBytes);
    if (end > source.watchedEnd) {
        const uint64_t from = std::max(start, source.watchedEnd);
        int64_t failedLineStart = 0;
        if (!linesWithinCap(source, window.bytes().substr(static_cast<size_t>(from - start)), false,
                            &failedLineStart)) {
            if (!countLinesBefore(source, static_cast<uint64_t>(static_cast<int64_t>(from) + failedLineStart))) {
                reason = cannotRead(source);
                return false;
            }
            reason = lineTooLarge(source);
            return false;
        }
        source.watchedEnd = end;
    }
    return true;
}

bool readFailed(const InputSource& source) {
    return source.stream != nullptr ? std::ferror(source.stream) != 0 : source.file->bad();
}

// A longer buffer for the window, its bytes in use kept.
void growWindow(InputWindow& window, size_t capacityBytes) {
    std::unique_ptr<char[]> grown(new char[capacityBytes]);
    if (window.size > 0) std::memcpy(grown.get(), window.buffer.get(), window.size);
    window.buffer = std::move(grown);
    window.capacity = capacityBytes;
}

}  // namespace

std::optional<InputSource> openInput(const std::filesystem::path* path, std::string name, std::FILE* in,
                                     std::string& reason, bool mapRegularFile) {
    InputSource source;
    source.name = std::move(name);
    if (path == nullptr) {
        source.stream = in;
        return source;
    }
    std::error_code error;
    if (std::filesystem::is_directory(*path, error)) {
        reason = "cannot read " + source.name + ": it is a folder";
        return std::nullopt;
    }
    source.rereadable = std::filesystem::is_regular_file(*path, error);
    if (source.rereadable && mapRegularFile) source.mappable = openForMapping(*path);
    source.file = std::make_unique<std::ifstream>(*path, std::ios::binary);
    if (!*source.file) {
        reason = "cannot read " + source.name;
        return std::nullopt;
    }
    return source;
}

bool advanceWindow(InputSource& source, InputWindow& window, size_t consumed, size_t capacityBytes,
                   std::string& reason) {
    if (source.mappable) return advanceMappedWindow(source, window, consumed, capacityBytes, reason);
    consumed = std::min(consumed, window.size);
    if (window.capacity < capacityBytes) growWindow(window, capacityBytes);
    std::memmove(window.buffer.get(), window.buffer.get() + consumed, window.size - consumed);
    window.size -= consumed;
    window.offset += consumed;
    // Pieces of a few MiB, each watched for its lines while still in the cache.
    constexpr size_t kPieceBytes = size_t{4} << 20;
    while (!window.last && window.size < capacityBytes) {
        const size_t want = std::min(kPieceBytes, capacityBytes - window.size);
        const size_t got = readSome(source, window.buffer.get() + window.size, want);
        if (readFailed(source)) {
            reason = cannotRead(source);
            return false;
        }
        if (!linesWithinCap(source, std::string_view(window.buffer.get() + window.size, got))) {
            reason = lineTooLarge(source);
            return false;
        }
        window.size += got;
        if (got < want) window.last = true;
    }
    return true;
}

bool rereadWindow(InputSource& source, InputWindow& window, uint64_t offset, size_t length, std::string& reason) {
    if (source.mappable) {
        uint64_t fileBytes = 0;
        if (!currentFileBytes(*source.mappable, fileBytes) || fileBytes < offset + length) {
            reason = fileChanged(source);
            return false;
        }
        if (!mapWindow(source, window, offset, length)) {
            reason = cannotRead(source);
            return false;
        }
        window.last = true;
        return true;
    }
    window.mapped.reset();
    if (window.capacity < length) growWindow(window, length);
    source.file->clear();
    source.file->seekg(static_cast<std::streamoff>(offset));
    const size_t got = *source.file ? readSome(source, window.buffer.get(), length) : 0;
    if (got != length) {
        reason = fileChanged(source);
        return false;
    }
    window.size = length;
    window.offset = offset;
    window.last = true;
    return true;
}

InputWindow splitWindow(InputWindow& window, size_t keptBytes) {
    InputWindow rest;
    if (window.mapped) {
        rest.mapped = window.mapped;
        rest.mappedStart = window.mappedStart + keptBytes;
    } else {
        rest.capacity = window.capacity;
        rest.buffer.reset(new char[rest.capacity]);
        std::memcpy(rest.buffer.get(), window.buffer.get() + keptBytes, window.size - keptBytes);
    }
    rest.size = window.size - keptBytes;
    rest.offset = window.offset + keptBytes;
    rest.last = window.last;
    InputWindow kept = std::move(window);
    kept.size = keptBytes;
    kept.last = false;
    window = std::move(rest);
    return kept;
}

std::optional<std::string> inputChanged(const InputSource& source) {
    if (source.mappable && inputCutShort()) return source.name + ": the file changed while it was being read";
    return std::nullopt;
}

size_t windowCut(const InputWindow& window, uint64_t maxLineEnds) {
    const std::string_view text = window.bytes();
    // After the maxLineEnds-th line end, when another follows it.
    const size_t afterMost = afterLineEnds(text, maxLineEnds);
    if (afterMost != std::string_view::npos && text.find('\n', afterMost) != std::string_view::npos) return afterMost;
    if (window.last) return text.size();
    const size_t lastLineEnd = text.rfind('\n');
    return lastLineEnd == std::string_view::npos ? 0 : lastLineEnd + 1;
}

size_t afterLineEnds(std::string_view text, uint64_t count) {
    if (count == 0) return 0;
    // Counted a piece at a time (on vectors) while the count stays short; in the piece that
    // reaches it, the line ends looked for one by one.
    constexpr size_t kPiece = size_t{64} << 10;
    uint64_t seen = 0;
    for (size_t at = 0; at < text.size(); at += kPiece) {
        const std::string_view piece = text.substr(at, kPiece);
        const size_t inPiece = countLineEnds(piece);
        if (seen + inPiece < count) {
            seen += inPiece;
            continue;
        }
        size_t lineEnd = 0;
        for (; seen < count; ++seen) lineEnd = piece.find('\n', lineEnd) + 1;
        return at + lineEnd;
    }
    return std::string_view::npos;
}

size_t countLineEnds(std::string_view text) {
    constexpr size_t kBlock = 128;  // below 256, so a one-byte sum cannot wrap
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t lineEnds = 0, i = 0;
    for (; i + kBlock <= text.size(); i += kBlock) {
        unsigned char inBlock = 0;
        for (size_t k = i; k < i + kBlock; ++k) inBlock = static_cast<unsigned char>(inBlock + (bytes[k] == '\n'));
        lineEnds += inBlock;
    }
    for (; i < text.size(); ++i) lineEnds += bytes[i] == '\n';
    return lineEnds;
}

size_t byteOrderMarkLength(std::string_view text) { return text.starts_with("\xEF\xBB\xBF") ? 3 : 0; }
