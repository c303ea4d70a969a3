// Parsing of the identifier field: a Tycho identifier ("TYC 9502-209-1") or a Hipparcos
// number ("HIP 1007") turned into the key that the lookup compares with the records.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "catalog/star_record.h"  // kMaxHip, the largest Hipparcos number

enum class IdKind : uint8_t { Tyc = 0, Hip = 1 };

// "%04u %05u %u" of TYC1, TYC2, TYC3: byte for byte the 12-byte tyc field of a StarRecord,
// without a terminator. All zero bytes when the query is not a Tycho one.
using TycKey = std::array<char, 12>;

struct IdQuery {
    IdKind kind = IdKind::Tyc;
    uint32_t hipNumber = 0;  // 1 to kMaxHip when kind is Hip, else 0
    TycKey tycKey{};         // the key when kind is Tyc, else all zero
};

// 1 to 8 ASCII digits whose value is 1 to limit; anything else is nothing.
std::optional<uint32_t> parseBoundedDigits(std::wstring_view text, uint32_t limit);

// The identifier in the field's raw text, or nothing when it is not a well-formed one.
std::optional<IdQuery> parseIdQuery(std::wstring_view text);
