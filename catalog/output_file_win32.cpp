// Output files on Windows: a temporary file made with CREATE_NEW, written whole, flushed with
// FlushFileBuffers, then moved over the name with MOVEFILE_REPLACE_EXISTING.
#include "catalog/output_file.h"

#include <windows.h>

#include <random>
#include <system_error>

namespace {

// Random names tried after NAME.part before giving up.
constexpr int kRandomNamesTried = 16;

std::string reasonOf(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

// The name of attempt k: NAME.part, then NAME.<16 hex digits>.part.
std::filesystem::path temporaryName(const std::filesystem::path& name, int attempt, std::random_device& random) {
    std::filesystem::path temporary = name;
    if (attempt > 0) {
        const uint64_t bits = (uint64_t{random()} << 32) ^ random();
        char hex[17];
        for (int i = 0; i < 16; ++i) hex[i] = "0123456789abcdef"[bits >> (60 - 4 * i) & 15];
        hex[16] = '\0';
        temporary += ".";
        temporary += hex;
    }
    temporary += ".part";
    return temporary;
}

HANDLE handleOf(const OutputFile& file) { return reinterpret_cast<HANDLE>(file.handle); }

// The file where the bytes go: the temporary one, or the name itself.
const std::filesystem::path& writtenPath(const OutputFile& file) {
    return file.temporary.empty() ? file.name : file.temporary;
}

// Marks the file failed, keeping the first reason.
void noteFailure(OutputFile& file, std::string message) {
    if (file.failed) return;
    file.failed = true;
    file.error = std::move(message);
}

}  // namespace

std::optional<OutputFile> openOutputFile(const std::filesystem::path& name, NonRegularName nonRegular,
                                         std::string& error) {
    OutputFile file;
    file.name = name;
    std::error_code ignored;
    const std::filesystem::file_status status = std::filesystem::status(name, ignored);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        if (nonRegular == NonRegularName::Refuse) {
            error = name.string() + " exists and is not a regular file";
            return std::nullopt;
        }
        // A device or a pipe takes the bytes as they come.
        const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = "cannot open " + name.string() + ": " + reasonOf(GetLastError());
            return std::nullopt;
        }
        file.handle = reinterpret_cast<uintptr_t>(handle);
        return file;
    }
    // CREATE_NEW makes a new file or fails: whatever already stands under a name, a file or a
    // link, makes the next name be tried and is never opened.
    std::random_device random;
    DWORD failure = 0;
    for (int attempt = 0; attempt <= kRandomNamesTried; ++attempt) {
        file.temporary = temporaryName(name, attempt, random);
        const HANDLE handle = CreateFileW(file.temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file.handle = reinterpret_cast<uintptr_t>(handle);
            return file;
        }
        failure = GetLastError();
        if (failure != ERROR_FILE_EXISTS && failure != ERROR_ALREADY_EXISTS) break;
    }
    error = "cannot create " + file.temporary.string() + ": " + reasonOf(failure);
    return std::nullopt;
}

bool writeOutputBytes(OutputFile& file, std::string_view bytes) {
    const char* at = bytes.data();
    size_t left = bytes.size();
    while (!file.failed && left > 0) {
        const DWORD piece = static_cast<DWORD>(left < (DWORD{1} << 30) ? left : (DWORD{1} << 30));
        DWORD written = 0;
        if (!WriteFile(handleOf(file), at, piece, &written, nullptr) || written == 0) {
            noteFailure(file, "cannot write " + writtenPath(file).string() + ": " + reasonOf(GetLastError()));
        } else {
            at += written;
            left -= written;
        }
    }
    return !file.failed;
}

bool commitOutputFile(OutputFile& file) {
    const HANDLE handle = handleOf(file);
    const std::string written = writtenPath(file).string();
    // On the disk before the move, so the name never stands for a file the disk holds only in
    // part. A device or a pipe has nothing to flush or move.
    if (!file.failed && !file.temporary.empty() && !FlushFileBuffers(handle))
        noteFailure(file, "cannot write " + written + ": " + reasonOf(GetLastError()));
    if (!CloseHandle(handle)) noteFailure(file, "cannot write " + written + ": " + reasonOf(GetLastError()));
    if (file.temporary.empty()) return !file.failed;
    if (!file.failed && !MoveFileExW(file.temporary.c_str(), file.name.c_str(), MOVEFILE_REPLACE_EXISTING))
        noteFailure(file, "cannot rename " + written + " to " + file.name.string() + ": " + reasonOf(GetLastError()));
    if (file.failed) DeleteFileW(file.temporary.c_str());
    return !file.failed;
}

void discardOutputFile(OutputFile& file) {
    CloseHandle(handleOf(file));
    if (!file.temporary.empty()) DeleteFileW(file.temporary.c_str());
}

bool writeWholeFile(const std::filesystem::path& name, std::string_view bytes, NonRegularName nonRegular,
                    std::string& error) {
    std::optional<OutputFile> file = openOutputFile(name, nonRegular, error);
    if (!file) return false;
    writeOutputBytes(*file, bytes);
    if (commitOutputFile(*file)) return true;
    error = file->error;
    return false;
}
