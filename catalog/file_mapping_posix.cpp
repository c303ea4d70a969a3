// Read-only file mapping on POSIX systems: mmap of the whole file.
#include "catalog/file_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<BlobBytes> mapFileReadOnly(const std::filesystem::path& path) {
    // Opening a named pipe would wait for a writer, and opening a device may act on it: only a
    // regular file is opened at all. O_NONBLOCK keeps the open from waiting should the path
    // change in between; the descriptor is checked again below.
    struct stat named;
    if (stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return std::nullopt;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    if (size == 0) {
        // mmap refuses an empty length; the caller gets the empty range the file holds.
        close(fd);
        static const unsigned char none = 0;
        return BlobBytes{&none, 0};
    }
    void* view = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);  // the mapping keeps the file open by itself
    if (view == MAP_FAILED) return std::nullopt;
    return BlobBytes{static_cast<const unsigned char*>(view), size};
}
