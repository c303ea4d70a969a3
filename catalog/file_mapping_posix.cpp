// Files in memory on POSIX systems: a whole file mapped, or read() into anonymous pages; or a
// file's windows mapped in turn. A page of a mapped window that another program has cut short
// raises SIGBUS when read; the handler puts a page of zeros in its place and notes it, so the
// read goes on and the reader reports the file changed.
#include "catalog/file_mapping.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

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

struct MappableFile {
    int descriptor = -1;
};

namespace {

// The ranges mapped now, for the handler: a slot is free while its start is 0, and taken but
// not yet filled while it is 1. A few windows are held at once; more slots than any command needs.
struct GuardedRange {
    std::atomic<uintptr_t> start{0}, end{0};
};
std::array<GuardedRange, 16> guardedRanges;
std::atomic<bool> cutShort{false};
struct sigaction previousBusAction;
uintptr_t pageBytes = 4096;  // the system's, set before the handler is: sysconf is no call for a handler
std::once_flag handlerInstalled;

bool guarded(uintptr_t address) {
    for (const GuardedRange& range : guardedRanges) {
        const uintptr_t start = range.start.load();
        if (start > 1 && address >= start && address < range.end.load()) return true;
    }
    return false;
}

void onBusError(int signal, siginfo_t* info, void* context) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (guarded(address)) {
        const uintptr_t page = address & ~(pageBytes - 1);
        void* zeros = mmap(reinterpret_cast<void*>(page), pageBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                           -1, 0);
        if (zeros != MAP_FAILED) {
            cutShort.store(true);
            return;  // the read is made again, of the zeros
        }
    }
    // Not a page of ours: whatever was to happen before, once the read faults again.
    if (previousBusAction.sa_flags & SA_SIGINFO) {
        previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    sigaction(SIGBUS, &previousBusAction, nullptr);
}

void installHandler() {
    pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousBusAction);
}

}  // namespace

void MappableFileClose::operator()(MappableFile* file) const {
    if (file->descriptor >= 0) close(file->descriptor);
    delete file;
}

MappableFileHandle openForMapping(const std::filesystem::path& path) {
    size_t sizeBytes = 0;
    const int descriptor = openRegularFile(path, sizeBytes);
    if (descriptor < 0) return nullptr;
    return MappableFileHandle(new MappableFile{descriptor});
}

bool currentFileBytes(const MappableFile& file, uint64_t& bytes) {
    struct stat status {};
    if (fstat(file.descriptor, &status) != 0) return false;
    bytes = static_cast<uint64_t>(status.st_size);
    return true;
}

std::shared_ptr<const MappedRange> mapFileRange(const MappableFile& file, uint64_t offset, size_t size) {
    std::call_once(handlerInstalled, installHandler);
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t mapStart = offset & ~(page - 1);
    const size_t lead = static_cast<size_t>(offset - mapStart);
    // Not populated here: the first pass over the window touches every page anyway, and
    // filling the page tables at once saved nothing.
    void* base = mmap(nullptr, lead + size, PROT_READ, MAP_PRIVATE, file.descriptor, static_cast<off_t>(mapStart));
    if (base == MAP_FAILED) return nullptr;
    auto range = std::make_shared<MappedRange>();
    range->base = base;
    range->baseBytes = lead + size;
    range->data = static_cast<const char*>(base) + lead;
    range->size = size;
    for (GuardedRange& slot : guardedRanges) {
        uintptr_t free = 0;
        if (slot.start.compare_exchange_strong(free, 1)) {
            slot.end.store(reinterpret_cast<uintptr_t>(base) + range->baseBytes);
            slot.start.store(reinterpret_cast<uintptr_t>(base));
            return range;
        }
    }
    return nullptr;  // no slot: unmapped again by the range's end
}

MappedRange::~MappedRange() {
    if (base == nullptr) return;
    for (GuardedRange& slot : guardedRanges)
        if (slot.start.load() == reinterpret_cast<uintptr_t>(base)) slot.start.store(0);
    munmap(base, baseBytes);
}

bool inputCutShort() { return cutShort.load(); }
