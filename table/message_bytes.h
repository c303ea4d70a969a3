// Bytes of an input as an error message shows them: whatever a file holds, the message stays
// one line of readable UTF-8 on the terminal.
#pragma once

#include <string>
#include <string_view>

// The text with each control character (C0, DEL, C1), line or paragraph separator (U+2028,
// U+2029) and each byte of a malformed UTF-8 sequence written as \xNN, one escape per byte;
// every other character as it is.
std::string escapedForMessage(std::string_view bytes);
