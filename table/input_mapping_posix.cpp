// Mapping input files on POSIX systems. A page of a mapped file that another program has cut
// short raises SIGBUS when read; the handler puts a page of zeros in its place and notes it, so
// the read goes on and the reader reports the file changed.
#include "table/input_mapping.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>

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
        const uintptr_t page = address & ~(static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)) - 1);
        void* zeros = mmap(reinterpret_cast<void*>(page), static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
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
    // O_NONBLOCK, and the kind checked again once open: should the path have become a named
    // pipe meanwhile, the open neither waits for a writer nor maps it.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return nullptr;
    }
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
