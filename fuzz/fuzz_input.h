// Turning fuzzer bytes into the inputs the program takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Pairs of bytes as UTF-16 units, as a Windows edit field hands over its text.
inline std::wstring wideFromBytes(const uint8_t* data, size_t size) {
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
    return text;
}

// A broken property is a finding: stop so the fuzzer keeps the input.
#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition)) std::abort(); \
    } while (0)
