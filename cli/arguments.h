// The command line read into a request: the command word, its operands and the options, which
// may stand anywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cli.h"

enum class Command { None, Cone, Id, Xmatch, Chart };

// An option: its name, the name of its value in messages (none for a flag), and the commands
// it applies to, as a mask of commandBit.
struct OptionSpec {
    std::wstring_view name;
    const char* valueName;
    unsigned commands;
};

constexpr unsigned commandBit(Command command) { return 1u << static_cast<unsigned>(command); }

struct CliRequest {
    Command command = Command::None;
    std::vector<const CliArgument*> operands;  // after the command word, in order
    // Every option given, with its value (nullptr for a flag), in the order given.
    std::vector<std::pair<std::wstring_view, const CliArgument*>> options;
    bool help = false;
    bool version = false;  // --version: the program and the catalogue it carries, then nothing else
};

// Whether the option was given.
bool hasOption(const CliRequest& request, std::wstring_view name);

// The value given to the option, or nullptr when it was not given.
const CliArgument* optionValue(const CliRequest& request, std::wstring_view name);

// Reads the arguments. An argument is an option only when it begins with "--" (or is -h), so
// a negative number such as a southern declination is always a value; options may stand
// before or after the command word. Nothing, with the reason, on a usage error.
std::optional<CliRequest> readRequest(const std::vector<CliArgument>& arguments, std::string& reason);
