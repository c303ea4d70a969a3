// malvoran-cli entry point on POSIX systems: UTF-8 arguments, byte output.
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <exception>
#include <new>

#include "cli/cli.h"
#include "table/utf8.h"

namespace {

// A cross-match frees and asks again for lists of tens of MB, part after part. By default glibc
// gives such blocks straight back to the system, and every page of the next part's lists is
// then fresh: a fault and a clearing each. Kept in the heap, the next part reuses them.
void keepFreedBlocksInTheHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc allows
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    keepFreedBlocksInTheHeap();
    // Whatever escapes a command (memory running out on a huge input, above all) ends the
    // program with a message and the status of a failed run, never with an abort.
    try {
        std::vector<CliArgument> arguments;
        for (int i = 1; i < argc; ++i) arguments.push_back({fromUtf8(argv[i]), argv[i]});
        return runCli(arguments, CliStreams{stdin, stdout, stderr, isatty(STDERR_FILENO) == 1});
    } catch (const std::bad_alloc&) {
        std::fputs("malvoran-cli: out of memory\n", stderr);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "malvoran-cli: %s\n", failure.what());
    }
    return kExitWriteFailed;
}
