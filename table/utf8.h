// UTF-8: the one decoder of the tables and the command line, and the conversions between UTF-8
// bytes and the platform's wide text at the command line's edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One character read from UTF-8 bytes.
struct Utf8Step {
    char32_t codePoint;  // U+FFFD for a malformed sequence
    size_t length;       // the bytes it took: the whole sequence, or for a malformed one its lead
                         // byte and the continuation bytes that followed it (always at least 1)
    bool valid;          // a well-formed sequence: not overlong, no surrogate, at most U+10FFFF
};

// The character whose sequence starts at bytes[at] (at < bytes.size()).
inline Utf8Step decodeUtf8At(std::string_view bytes, size_t at) {
    constexpr Utf8Step kMalformedLead{0xFFFD, 1, false};
    const uint8_t lead = static_cast<uint8_t>(bytes[at]);
    if (lead < 0x80) return Utf8Step{lead, 1, true};
    size_t following;
    char32_t c;
    char32_t smallest;  // below this the sequence is an overlong form
    if (lead >= 0xC2 && lead <= 0xDF) following = 1, c = lead & 0x1F, smallest = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) following = 2, c = lead & 0x0F, smallest = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) following = 3, c = lead & 0x07, smallest = 0x10000;
    else return kMalformedLead;
    size_t next = at + 1;
    for (size_t k = 0; k < following; ++k, ++next) {
        if (next >= bytes.size() || (static_cast<uint8_t>(bytes[next]) & 0xC0) != 0x80) break;
        c = c << 6 | (static_cast<uint8_t>(bytes[next]) & 0x3F);
    }
    const size_t length = next - at;
    if (length != following + 1 || c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return Utf8Step{0xFFFD, length, false};
    return Utf8Step{c, length, true};
}

// Appends text as UTF-8. wchar_t holds UTF-16 units on Windows and code points elsewhere; a
// unit that is not part of a valid character becomes U+FFFD.
void appendUtf8(std::string& bytes, std::wstring_view text);

std::string toUtf8(std::wstring_view text);

// The text of UTF-8 bytes in the platform's wide form; each malformed sequence becomes U+FFFD.
std::wstring fromUtf8(std::string_view bytes);
