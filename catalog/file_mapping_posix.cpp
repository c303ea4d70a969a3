// Whole files in memory on POSIX systems: mmap of the file, or read() into anonymous pages.
#include "catalog/file_mapping.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace {

// A descriptor of the regular file at path and its size in bytes, or -1. Opening a named pipe
// would wait for a writer, and opening a device may act on it: only a regular file is opened at
// all. O_NONBLOCK keeps the open from waiting should the path change in between; the
// descriptor is checked again.
int openRegularFile(const std::filesystem::path& path, size_t& sizeBytes) {
    struct stat named;
    if (stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return -1;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    sizeBytes = static_cast<size_t>(info.st_size);
    return fd;
}

// mmap refuses an empty length; the caller gets the empty range the file holds.
BlobBytes emptyRange() {
    static const unsigned char none = 0;
    return BlobBytes{&none, 0};
}

}  // namespace

std::optional<BlobBytes> mapFileReadOnly(const std::filesystem::path& path) {
    size_t size = 0;
    const int fd = openRegularFile(path, size);
    if (fd < 0) return std::nullopt;
    if (size == 0) {
        close(fd);
        return emptyRange();
    }
    void* view = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);  // the mapping keeps the file open by itself
    if (view == MAP_FAILED) return std::nullopt;
    return BlobBytes{static_cast<const unsigned char*>(view), size};
}

std::optional<BlobBytes> copyFileIntoMemory(const std::filesystem::path& path, size_t mostBytes) {
    size_t size = 0;
    const int fd = openRegularFile(path, size);
    if (fd < 0) return std::nullopt;
    if (size > mostBytes) size = mostBytes;
    if (size == 0) {
        close(fd);
        return emptyRange();
    }
    // Anonymous pages on 2 MB boundaries, backed by large pages where the system offers them:
    // filling 4 KB pages one fault at a time costs more than the copy itself.
    constexpr size_t kLargePageBytes = size_t{2} << 20;
    const size_t reservedBytes = size + kLargePageBytes;
    void* reserved = mmap(nullptr, reservedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED) {
        close(fd);
        return std::nullopt;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(reserved);
    const uintptr_t aligned = (start + kLargePageBytes - 1) & ~uintptr_t{kLargePageBytes - 1};
    void* memory = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(memory, size, MADV_HUGEPAGE);
#endif
    unsigned char* bytes = static_cast<unsigned char*>(memory);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            munmap(reserved, reservedBytes);
            return std::nullopt;
        }
        if (n == 0) break;  // cut short meanwhile: what the file still held
        got += static_cast<size_t>(n);
    }
    close(fd);
    mprotect(memory, size, PROT_READ);  // nothing writes the copy from here on
    return BlobBytes{bytes, got};
}
