// The decimal separator of the user's locale, asked of the platform at every call.
#pragma once

#include <string>

// The separator as the platform reports it now; empty when it cannot tell. Nothing is cached,
// so a change of the user's setting shows at the next call.
std::wstring platformDecimalSeparator();

// Set only by tests to stand in for the platform's answer; null means ask the platform.
inline const wchar_t* decimalSeparatorOverride = nullptr;

inline std::wstring userDecimalSeparator() {
    if (decimalSeparatorOverride != nullptr) return decimalSeparatorOverride;
    return platformDecimalSeparator();
}
