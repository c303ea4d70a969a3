// Whole files in memory on Windows: a read-only section of the file and one view of it, or
// ReadFile into committed pages. Inputs read a window at a time are read, not mapped: the
// reader copes with every kind of file the same way.
#include "catalog/file_mapping.h"

#include <windows.h>

namespace {

// A handle of the file at path, opened for reading with others allowed to read only, and its
// size in bytes; INVALID_HANDLE_VALUE when it is no file on disk (a folder, a device or a pipe
// is never opened) or cannot be opened.
HANDLE openDiskFile(const std::filesystem::path& path, size_t& sizeBytes) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return INVALID_HANDLE_VALUE;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    sizeBytes = static_cast<size_t>(size.QuadPart);
    return file;
}

// A section of an empty file cannot be made; the caller gets the empty range it holds.
BlobBytes emptyRange() {
    static const unsigned char none = 0;
    return BlobBytes{&none, 0};
}

}  // namespace

std::optional<BlobBytes> mapFileReadOnly(const std::filesystem::path& path) {
    size_t size = 0;
    HANDLE file = openDiskFile(path, size);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    if (size == 0) {
        CloseHandle(file);
        return emptyRange();
    }
    HANDLE section = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);  // the section keeps the file open by itself
    if (section == nullptr) return std::nullopt;
    const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(section);  // and the view keeps the section
    if (view == nullptr) return std::nullopt;
    return BlobBytes{static_cast<const unsigned char*>(view), size};
}

std::optional<BlobBytes> copyFileIntoMemory(const std::filesystem::path& path, size_t mostBytes) {
    size_t size = 0;
    HANDLE file = openDiskFile(path, size);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    if (size > mostBytes) size = mostBytes;
    if (size == 0) {
        CloseHandle(file);
        return emptyRange();
    }
    void* memory = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (memory == nullptr) {
        CloseHandle(file);
        return std::nullopt;
    }
    unsigned char* bytes = static_cast<unsigned char*>(memory);
    size_t got = 0;
    while (got < size) {
        // ReadFile takes at most a DWORD of bytes at a time.
        constexpr size_t kPieceBytes = size_t{1} << 30;
        const DWORD wanted = static_cast<DWORD>(size - got < kPieceBytes ? size - got : kPieceBytes);
        DWORD n = 0;
        if (!ReadFile(file, bytes + got, wanted, &n, nullptr)) {
            CloseHandle(file);
            VirtualFree(memory, 0, MEM_RELEASE);
            return std::nullopt;
        }
        if (n == 0) break;  // cut short meanwhile: what the file still held
        got += n;
    }
    CloseHandle(file);
    DWORD previous;
    VirtualProtect(memory, size, PAGE_READONLY, &previous);  // nothing writes the copy from here on
    return BlobBytes{bytes, got};
}

struct MappableFile {};

void MappableFileClose::operator()(MappableFile* file) const { delete file; }

MappableFileHandle openForMapping(const std::filesystem::path&) { return nullptr; }

bool currentFileBytes(const MappableFile&, uint64_t&) { return false; }

std::shared_ptr<const MappedRange> mapFileRange(const MappableFile&, uint64_t, size_t) { return nullptr; }

MappedRange::~MappedRange() = default;

bool inputCutShort() { return false; }
