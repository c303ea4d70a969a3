// The option table and the reading of the command line.
#include "cli/arguments.h"

#include "table/utf8.h"

namespace {

constexpr unsigned kAnyCommand = ~0u;

struct CommandWord {
    std::wstring_view word;
    const char* name;  // the same word for messages
    Command command;
};

constexpr CommandWord kCommands[] = {
    {L"cone", "cone", Command::Cone},
    {L"id", "id", Command::Id},
    {L"xmatch", "xmatch", Command::Xmatch},
    {L"chart", "chart", Command::Chart},
};

constexpr unsigned kTableCommands = commandBit(Command::Cone) | commandBit(Command::Id) | commandBit(Command::Xmatch);
constexpr unsigned kXmatch = commandBit(Command::Xmatch);
constexpr unsigned kChart = commandBit(Command::Chart);

constexpr OptionSpec kOptions[] = {
    {L"--crlf", nullptr, kTableCommands},
    {L"--catalog", "FILE", kAnyCommand},
    {L"--format", "FORMAT", kTableCommands},
    {L"--batch", "FILE", commandBit(Command::Id)},
    {L"--keep-unmatched", nullptr, commandBit(Command::Id) | kXmatch},
    {L"--radius", "ARCSEC", kXmatch},
    {L"--all", nullptr, kXmatch},
    {L"--ra", "NAME", kXmatch},
    {L"--dec", "NAME", kXmatch},
    {L"--epoch", "YEAR", kXmatch | kChart},
    {L"--output", "FILE", commandBit(Command::Id) | kXmatch | kChart},
    {L"--labels", "number N", kChart},
    {L"--dark", nullptr, kChart},
    {L"--supplement", nullptr, kTableCommands},
    {L"--no-supplement", nullptr, kChart},
};

const OptionSpec* findOption(std::wstring_view name) {
    for (const OptionSpec& option : kOptions)
        if (option.name == name) return &option;
    return nullptr;
}

std::string commandName(Command command) {
    for (const CommandWord& entry : kCommands)
        if (entry.command == command) return entry.name;
    return {};
}

}  // namespace

bool hasOption(const CliRequest& request, std::wstring_view name) {
    for (const auto& [given, value] : request.options)
        if (given == name) return true;
    return false;
}

const CliArgument* optionValue(const CliRequest& request, std::wstring_view name) {
    for (const auto& [given, value] : request.options)
        if (given == name) return value;
    return nullptr;
}

std::optional<CliRequest> readRequest(const std::vector<CliArgument>& arguments, std::string& reason) {
    CliRequest request;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& text = arguments[i].text;
        if (text == L"--help" || text == L"-h") {
            request.help = true;
        } else if (text == L"--version") {
            request.version = true;
        } else if (text.starts_with(L"--")) {
            const OptionSpec* option = findOption(text);
            if (option == nullptr) {
                reason = "unknown option " + toUtf8(text);
                return std::nullopt;
            }
            if (hasOption(request, option->name)) {
                reason = toUtf8(option->name) + " given twice";
                return std::nullopt;
            }
            const CliArgument* value = nullptr;
            if (option->valueName != nullptr) {
                if (++i == arguments.size()) {
                    reason = toUtf8(option->name) + " needs a " + option->valueName;
                    return std::nullopt;
                }
                value = &arguments[i];
            }
            request.options.emplace_back(option->name, value);
        } else if (request.command == Command::None) {
            for (const CommandWord& entry : kCommands)
                if (entry.word == text) request.command = entry.command;
            if (request.command == Command::None) {
                reason = "unknown command " + toUtf8(text);
                return std::nullopt;
            }
        } else {
            request.operands.push_back(&arguments[i]);
        }
    }
    if (request.help || request.version) return request;
    if (request.command == Command::None) {
        reason = "no command given";
        return std::nullopt;
    }
    for (const auto& [name, value] : request.options) {
        if (!(findOption(name)->commands & commandBit(request.command))) {
            reason = toUtf8(name) + " does not apply to " + commandName(request.command);
            return std::nullopt;
        }
    }
    return request;
}
