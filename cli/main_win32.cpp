// malvoran-cli entry point on Windows: UTF-16 arguments, UTF-8 bytes out with no newline
// translation, so the output is byte for byte the one of the POSIX build.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <exception>
#include <new>

#include "cli/cli.h"

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A console shows the UTF-8 of the messages (degree and minus signs) only in code page
    // 65001; the console's own code page is put back before the program ends. Without a
    // console both calls fail and change nothing.
    const UINT consoleCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);

    // Whatever escapes a command (memory running out on a huge input, above all) ends the
    // program with a message and the status of a failed run, never with an abort.
    int status = kExitWriteFailed;
    try {
        std::vector<CliArgument> arguments;
        for (int i = 1; i < argc; ++i) arguments.push_back({argv[i], argv[i]});
        status = runCli(arguments, CliStreams{stdin, stdout, stderr, _isatty(_fileno(stderr)) != 0});
    } catch (const std::bad_alloc&) {
        std::fputs("malvoran-cli: out of memory\n", stderr);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "malvoran-cli: %s\n", failure.what());
    }

    if (consoleCodePage != 0) SetConsoleOutputCP(consoleCodePage);
    return status;
}
