// Read-only mapping of the generated catalogue blob for tests.
#include "tests/support/sample_catalog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

BlobBytes mapReadOnly(const char* path) {
#ifdef _WIN32
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {nullptr, 0};
    LARGE_INTEGER size;
    GetFileSizeEx(file, &size);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) return {nullptr, 0};
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    return {static_cast<const unsigned char*>(view), static_cast<size_t>(size.QuadPart)};
#else
    int fd = open(path, O_RDONLY);
    if (fd < 0) return {nullptr, 0};
    struct stat info;
    fstat(fd, &info);
    void* view = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (view == MAP_FAILED) return {nullptr, 0};
    return {static_cast<const unsigned char*>(view), static_cast<size_t>(info.st_size)};
#endif
}

}  // namespace

BlobBytes sampleBlob() {
    // Mapped once and kept for the life of the test process, like the embedded blob.
    static const BlobBytes blob = mapReadOnly(MALVORAN_TEST_BLOB);
    EXPECT_NE(blob.data, nullptr) << "cannot map " << MALVORAN_TEST_BLOB;
    return blob;
}

const Catalog& sampleCatalog() {
    static const Catalog catalog = [] {
        BlobBytes blob = sampleBlob();
        std::optional<Catalog> valid = validateCatalogBlob(blob.data, blob.size);
        if (!valid) {
            std::fprintf(stderr, "the blob %s does not validate\n", MALVORAN_TEST_BLOB);
            std::abort();
        }
        return *valid;
    }();
    return catalog;
}
