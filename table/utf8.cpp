// UTF-8 encoding and decoding for both widths of wchar_t.
#include "table/utf8.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void appendCodePoint(std::string& bytes, char32_t c) {
    if (c > 0x10FFFF || isSurrogate(c)) c = kReplacement;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | c >> 6);
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | c >> 12);
        bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | c >> 18);
        bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendWide(std::wstring& text, char32_t c) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (c >= 0x10000) {
            c -= 0x10000;
            text += static_cast<wchar_t>(0xD800 + (c >> 10));
            text += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
            return;
        }
    }
    text += static_cast<wchar_t>(c);
}

}  // namespace

void appendUtf8(std::string& bytes, std::wstring_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            // A high surrogate followed by a low one is one character; a lone one is not.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
                char32_t low = static_cast<char32_t>(text[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        appendCodePoint(bytes, c);
    }
}

std::string toUtf8(std::wstring_view text) {
    std::string bytes;
    appendUtf8(bytes, text);
    return bytes;
}

std::wstring fromUtf8(std::string_view bytes) {
    std::wstring text;
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t lead = static_cast<uint8_t>(bytes[i]);
        int following;
        char32_t c;
        char32_t smallest;  // below this the sequence is an overlong form
        if (lead < 0x80) {
            text += static_cast<wchar_t>(lead);
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1, c = lead & 0x1F, smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2, c = lead & 0x0F, smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3, c = lead & 0x07, smallest = 0x10000;
        } else {
            appendWide(text, kReplacement);
            ++i;
            continue;
        }
        size_t next = i + 1;
        for (int k = 0; k < following; ++k, ++next) {
            if (next >= bytes.size() || (static_cast<uint8_t>(bytes[next]) & 0xC0) != 0x80) break;
            c = c << 6 | (static_cast<uint8_t>(bytes[next]) & 0x3F);
        }
        if (next - i != static_cast<size_t>(following) + 1 || c < smallest || c > 0x10FFFF ||
            isSurrogate(c)) {
            appendWide(text, kReplacement);
            i = next;  // the bytes read so far; the next one starts afresh
            continue;
        }
        appendWide(text, c);
        i = next;
    }
    return text;
}
