// Escaping input bytes for messages.
#include "table/message_bytes.h"

#include "table/utf8.h"

std::string escapedForMessage(std::string_view bytes) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const Utf8Step step = decodeUtf8At(bytes, i);
        const char32_t c = step.codePoint;
        const bool shown = step.valid && c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F) && c != 0x2028 && c != 0x2029;
        if (shown) {
            text.append(bytes.substr(i, step.length));
        } else {
            for (size_t k = i; k < i + step.length; ++k) {
                const auto byte = static_cast<unsigned char>(bytes[k]);
                text += "\\x";
                text += kHex[byte >> 4];
                text += kHex[byte & 0xF];
            }
        }
        i += step.length;
    }
    return text;
}
