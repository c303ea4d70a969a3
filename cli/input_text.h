// The text of an input table or list: a file read whole, or all of standard input.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli.h"

struct InputText {
    std::string name;         // for messages: the file's name, or "<stdin>"
    std::string_view mapped;  // the bytes of a mapped file
    std::string owned;        // the bytes when they were read rather than mapped
    bool isMapped = false;

    // The whole text, wherever it is kept.
    std::string_view bytes() const { return isMapped ? mapped : std::string_view(owned); }
};

// The file named by operand, or standard input when operand is nullptr or "-". A regular file
// is mapped, anything else read to its end. Nothing, with the reason, when it cannot be read.
std::optional<InputText> readInputText(const CliArgument* operand, std::FILE* in, std::string& reason);

// The text without a UTF-8 byte-order mark at its start.
std::string_view withoutByteOrderMark(std::string_view text);
