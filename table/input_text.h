// The text of an input table or list: a file read whole, or all of standard input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct InputText {
    std::string name;         // for messages: the file's name, or "<stdin>"
    std::string_view copied;  // the bytes of a regular file, copied whole into pages of their own
    std::string owned;        // the bytes of a stream, read piece by piece
    bool isCopied = false;

    // The whole text, wherever it is kept.
    std::string_view bytes() const { return isCopied ? copied : std::string_view(owned); }
};

// The most an input (a table of targets, a list of identifiers) may hold, and the longest line
// in it, line end excluded. Reading stops as soon as either is passed, so an endless stream
// (/dev/zero) ends with the reason rather than with the memory used up.
inline constexpr uint64_t kInputLimitBytes = uint64_t{1} << 31;       // 2 GiB
inline constexpr size_t kInputLineLimitBytes = size_t{1} << 20;      // 1 MiB

// All of the stream (standard input), named "<stdin>". Nothing, with the reason, when it
// cannot be read or passes a limit ("<stdin>: too large: ...", "<stdin>:LINE: the line is too
// large: ...").
std::optional<InputText> readInputStream(std::FILE* in, std::string& reason);

// The file at path, called `name` in messages: copied whole when it is a regular file (never
// mapped, so that the file cut short meanwhile cannot fault), anything else read to its end. Nothing, with the reason, when it cannot be read or passes a limit.
std::optional<InputText> readInputFile(const std::filesystem::path& path, std::string name, std::string& reason);

// The text without a UTF-8 byte-order mark at its start.
std::string_view withoutByteOrderMark(std::string_view text);
