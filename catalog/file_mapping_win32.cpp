// Read-only file mapping on Windows: a read-only section of the whole file and one view of it.
#include "catalog/file_mapping.h"

#include <windows.h>

std::optional<BlobBytes> mapFileReadOnly(const std::filesystem::path& path) {
    // Only a file on disk is opened at all: not a folder, a device or a pipe.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return std::nullopt;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return std::nullopt;
    }
    if (size.QuadPart == 0) {
        // A section of an empty file cannot be made; the caller gets the empty range it holds.
        CloseHandle(file);
        static const unsigned char none = 0;
        return BlobBytes{&none, 0};
    }
    HANDLE section = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);  // the section keeps the file open by itself
    if (section == nullptr) return std::nullopt;
    const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(section);  // and the view keeps the section
    if (view == nullptr) return std::nullopt;
    return BlobBytes{static_cast<const unsigned char*>(view), static_cast<size_t>(size.QuadPart)};
}
