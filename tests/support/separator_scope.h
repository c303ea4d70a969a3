// Stands in for the user's decimal separator in tests, for the life of a scope.
#pragma once

#include "present/decimal_separator.h"

struct SeparatorScope {
    explicit SeparatorScope(const wchar_t* separator) : saved(decimalSeparatorOverride) {
        decimalSeparatorOverride = separator;
    }
    ~SeparatorScope() { decimalSeparatorOverride = saved; }
    SeparatorScope(const SeparatorScope&) = delete;
    SeparatorScope& operator=(const SeparatorScope&) = delete;
    const wchar_t* saved;
};
