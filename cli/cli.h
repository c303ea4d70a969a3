// malvoran-cli: the searches from the command line, printing tables other programs read.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// One command-line argument: its text for reading values, and the same argument as a file
// path in the platform's own form (bytes on POSIX, UTF-16 on Windows).
struct CliArgument {
    std::wstring text;
    std::filesystem::path path;
};

// The program's standard streams, all in binary mode, and whether stderr is a terminal (a
// progress bar is drawn only there).
struct CliStreams {
    std::FILE* in;
    std::FILE* out;
    std::FILE* err;
    bool errIsTerminal = false;
};

// Exit statuses.
inline constexpr int kExitResults = 0;      // the table was printed, possibly the header alone
inline constexpr int kExitWriteFailed = 1;  // the output could not be written, or memory ran out
inline constexpr int kExitBadInput = 2;     // usage error, or a value the dialog would refuse
inline constexpr int kExitNoCatalog = 3;    // the catalogue cannot be used

// Runs the command given by the arguments (the program name excluded): tables go to out as
// UTF-8, messages to err. Returns the exit status.
int runCli(const std::vector<CliArgument>& arguments, const CliStreams& streams);
