// UTF-8 at the command line's edges: arguments in, results and messages out.
#pragma once

#include <string>
#include <string_view>

// Appends text as UTF-8. wchar_t holds UTF-16 units on Windows and code points elsewhere; a
// unit that is not part of a valid character becomes U+FFFD.
void appendUtf8(std::string& bytes, std::wstring_view text);

std::string toUtf8(std::wstring_view text);

// The text of UTF-8 bytes in the platform's wide form; each malformed sequence becomes U+FFFD.
std::wstring fromUtf8(std::string_view bytes);
