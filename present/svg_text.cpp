// Numbers for the SVG documents.
#include "present/svg_text.h"

#include <charconv>
#include <cmath>

void appendHundredths(std::string& text, double value) {
    // Far beyond any coordinate of a chart, or NaN: the general conversion.
    if (!(std::fabs(value) < 1e12)) return appendFixed(text, value, 2);
    const long long hundredths = std::llround(value * 100);
    const unsigned long long magnitude = hundredths < 0 ? -static_cast<unsigned long long>(hundredths) : hundredths;
    char buffer[32];
    char* at = buffer;
    if (hundredths < 0) *at++ = '-';
    at = std::to_chars(at, buffer + sizeof buffer, magnitude / 100).ptr;
    *at++ = '.';
    *at++ = static_cast<char>('0' + magnitude / 10 % 10);
    *at++ = static_cast<char>('0' + magnitude % 10);
    text.append(buffer, at);
}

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
