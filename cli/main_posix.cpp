// malvoran-cli entry point on POSIX systems: UTF-8 arguments, byte output.
#include <unistd.h>

#include <cstdio>

#include "cli/cli.h"
#include "table/utf8.h"

int main(int argc, char** argv) {
    std::vector<CliArgument> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back({fromUtf8(argv[i]), argv[i]});
    return runCli(arguments, CliStreams{stdin, stdout, stderr, isatty(STDERR_FILENO) == 1});
}
