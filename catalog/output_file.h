// Output files put in place whole or not at all: written under a temporary name beside their
// own, flushed to the disk, then renamed over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// What becomes of a name that holds something other than a regular file (a device such as
// /dev/stdout, a pipe, a folder).
enum class NonRegularName : uint8_t {
    WriteInto,  // the bytes go into it as it is, with no temporary file (a folder fails to open)
    Refuse,     // it is left alone and nothing is written
};

// A file being written. Until commitOutputFile the name keeps whatever stood under it.
struct OutputFile {
    std::filesystem::path name;       // where the file goes once whole
    std::filesystem::path temporary;  // where it is written until then; empty when written into name
    uintptr_t handle = 0;             // the open file: a descriptor on POSIX, a HANDLE on Windows
    bool failed = false;              // a write has failed; the rest are passed over
    std::string error;                // what failed first, for a message
};

// Opens a new file for name: under a temporary name in name's folder, created exclusively and
// never through a link (NAME.part when that name is free, else NAME.<random>.part), or, for a
// name that holds no regular file, name itself or nothing as nonRegular says. Nothing, with the
// reason in error, when it cannot be opened.
std::optional<OutputFile> openOutputFile(const std::filesystem::path& name, NonRegularName nonRegular,
                                         std::string& error);

// Appends bytes to the file; false once any write has failed.
bool writeOutputBytes(OutputFile& file, std::string_view bytes);

// Flushes the file to the disk, closes it and renames it over its name. False, with file.error
// set, when any step or an earlier write failed: the temporary file is then removed and the
// name keeps what stood under it.
bool commitOutputFile(OutputFile& file);

// Closes the file and removes the temporary one, leaving the name as it was.
void discardOutputFile(OutputFile& file);

// The whole file in one go: open, write, commit. False with the reason in error.
bool writeWholeFile(const std::filesystem::path& name, std::string_view bytes, NonRegularName nonRegular,
                    std::string& error);
