// Number and character text for the SVG documents.
#include "present/svg_text.h"

#include <charconv>

void appendFixed(std::string& text, double value, int decimals) {
    char buffer[64];
    std::to_chars_result done = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (done.ec != std::errc{}) return;  // beyond any coordinate of a chart
    text.append(buffer, done.ptr);
}

void appendShortest(std::string& text, double value) {
    char buffer[32];
    std::to_chars_result done = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, done.ptr);
}

void appendInteger(std::string& text, long long value) {
    char buffer[24];
    std::to_chars_result done = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, done.ptr);
}

void appendEscaped(std::string& text, std::string_view raw) {
    for (char c : raw) {
        switch (c) {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '"': text += "&quot;"; break;
        default: text += c;
        }
    }
}
