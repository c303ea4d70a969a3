// An input (a table of targets, a list of identifiers) read a window at a time, so that memory
// holds one window whatever the input's length: a file, which a regular one can give again from
// any offset, or a stream read once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/file_mapping.h"

// The longest line an input may hold, line end excluded. Reading stops as soon as one is
// longer, so an endless stream without line ends (/dev/zero) ends with the reason.
inline constexpr size_t kInputLineLimitBytes = size_t{1} << 20;  // 1 MiB

// The most bytes of an input a command holds at once, unless one record is longer.
inline constexpr size_t kInputWindowBytes = size_t{40} << 20;  // 40 MiB

// The bytes of a window: where in the input they start, and whether the input ends with them.
// They are read into the buffer, or else (a regular file, where the system maps them) they
// lie in a mapping, which windows taken from this one may share.
struct InputWindow {
    std::unique_ptr<char[]> buffer;  // left unset until read into: no pass to clear it first
    size_t capacity = 0;             // the buffer's length, kept from window to window
    std::shared_ptr<const MappedRange> mapped;
    const char* mappedStart = nullptr;  // in mapped: where the window starts
    size_t size = 0;                 // the bytes in use
    uint64_t offset = 0;             // where in the input the window's first byte stands
    bool last = false;               // the input ends at the window's end

    const char* data() const { return mapped ? mappedStart : buffer.get(); }
    std::string_view bytes() const { return {data(), size}; }
};

struct InputSource {
    std::string name;                      // for messages: the file's name, or "<stdin>"
    std::FILE* stream = nullptr;           // standard input
    std::unique_ptr<std::ifstream> file;   // a named file of any kind
    MappableFileHandle mappable;           // a regular file whose windows are mapped, not read
    bool rereadable = false;               // a regular file: a window can be read again
    uint64_t lineBytes = 0, line = 1;      // the line being read first time through, and its length so far
    uint64_t watchedEnd = 0;               // mapped: the lines are watched up to this offset
};

// Standard input (path nullptr), named "<stdin>", or the file at path called `name` in messages;
// with mapRegularFile, a regular file's windows are mapped where the system allows it. Nothing,
// with the reason, when it cannot be opened.
std::optional<InputSource> openInput(const std::filesystem::path* path, std::string name, std::FILE* in,
                                     std::string& reason, bool mapRegularFile = false);

// Moves the window on through the input: drops its first `consumed` bytes, keeps the rest at
// its start and reads (or maps) on until it holds capacityBytes or the input ends. The lines read are
// watched: false, with the reason ("NAME:LINE: the line is too large: ..."), when one passes the
// cap or the input cannot be read.
bool advanceWindow(InputSource& source, InputWindow& window, size_t consumed, size_t capacityBytes,
                   std::string& reason);

// The bytes [offset, offset + length) of a regular file read (or mapped) again into the window,
// which then ends there. False, with the reason, when the file no longer holds them.
bool rereadWindow(InputSource& source, InputWindow& window, uint64_t offset, size_t length, std::string& reason);

// The window's first keptBytes handed over, the window going on after them: sharing the
// mapping, or else in a fresh buffer holding the bytes it had after those.
InputWindow splitWindow(InputWindow& window, size_t keptBytes);

// "NAME: the file changed while it was being read", when a mapped page of it has read as zeros
// since it was opened; nothing otherwise.
std::optional<std::string> inputChanged(const InputSource& source);

// Thrown by a reader of mapped text that finds the file cut short (inputCutShort()) before it
// reads a record, rather than read on into the zeros.
struct InputCutShort {};

// Where the usable part of a window ends: after its last line end holding at most maxLineEnds of
// them; the whole window when it is the input's last and holds fewer.
size_t windowCut(const InputWindow& window, uint64_t maxLineEnds);

// Where the text's count-th line end (LF) is passed: just after it; 0 for none, npos when the
// text holds fewer.
size_t afterLineEnds(std::string_view text, uint64_t count);

// The line ends (LF) of a text, counted in one-byte sums a block at a time, which the compiler
// puts on vectors (std::count does not).
size_t countLineEnds(std::string_view text);

// The length of the UTF-8 byte-order mark text starts with: 3 or 0.
size_t byteOrderMarkLength(std::string_view text);
