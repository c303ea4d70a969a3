// malvoran-cli entry point on POSIX systems: UTF-8 arguments, byte output.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>

#include "cli/cli.h"
#include "table/utf8.h"

int main(int argc, char** argv) {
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
