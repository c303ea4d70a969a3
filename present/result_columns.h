// The columns of a result table, described once: the name in the export's header, the decimals
// on screen and in the export, and the unit, UCD, value type and description the table formats
// declare. The display text, the export, the table formats, xmatch and the chart read them here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The result columns in the export's order; 0 to 6 are also the results table's on screen.
// The last two follow the nine only in malvoran-cli's tables with Tycho-2 Supplement 1.
enum class ResultColumn : uint8_t { Tyc, Hip, Ra, Dec, Bt, Vt, Separation, PmRa, PmDec, Catalogue, HpMag };

inline constexpr size_t kResultColumnCount = 9;   // the export's columns
inline constexpr size_t kColumnTableSize = 11;    // and the supplement's two

// What a column holds, as ECSV and VOTable declare it.
enum class ValueType : uint8_t { Text, Int32, Float32, Float64 };

struct ResultColumnFacts {
    ResultColumn column;
    std::string_view name;        // as in the export's header line (ASCII)
    int displayDecimals;          // of a number on screen; 0 for text and whole numbers
    int exportDecimals;           // of a number in the export and the tables
    std::string_view unit;        // VOUnit text; empty for none
    std::string_view ucd;
    ValueType type;
    std::string_view description;
};

inline constexpr ResultColumnFacts kColumnTable[kColumnTableSize] = {
    {ResultColumn::Tyc, "TYC", 0, 0, "", "meta.id;meta.main", ValueType::Text, "Tycho-2 identifier, TYC1-TYC2-TYC3"},
    {ResultColumn::Hip, "HIP", 0, 0, "", "meta.id.cross", ValueType::Int32,
     "Hipparcos number; null when the star has none"},
    {ResultColumn::Ra, "RA_ICRS_deg", 5, 8, "deg", "pos.eq.ra;meta.main", ValueType::Float64,
     "Right ascension, ICRS, epoch J2000.0"},
    {ResultColumn::Dec, "Dec_ICRS_deg", 5, 8, "deg", "pos.eq.dec;meta.main", ValueType::Float64,
     "Declination, ICRS, epoch J2000.0"},
    {ResultColumn::Bt, "BT_mag", 3, 3, "mag", "phot.mag;em.opt.B", ValueType::Float32, "Tycho BT magnitude"},
    {ResultColumn::Vt, "VT_mag", 3, 3, "mag", "phot.mag;em.opt.V", ValueType::Float32, "Tycho VT magnitude"},
    {ResultColumn::Separation, "Separation_arcmin", 3, 3, "arcmin", "pos.angDistance", ValueType::Float64,
     "Distance from the search centre; null for an identifier search"},
    {ResultColumn::PmRa, "PM_RAcosDec_mas_yr", 1, 1, "mas/yr", "pos.pm;pos.eq.ra", ValueType::Float32,
     "Proper motion in right ascension, times cos(Dec)"},
    {ResultColumn::PmDec, "PM_Dec_mas_yr", 1, 1, "mas/yr", "pos.pm;pos.eq.dec", ValueType::Float32,
     "Proper motion in declination"},
    {ResultColumn::Catalogue, "Catalogue", 0, 0, "", "meta.dataset", ValueType::Text,
     "The catalogue the star comes from: main, the Tycho-2 main catalogue, or suppl1, Tycho-2 Supplement 1"},
    {ResultColumn::HpMag, "Hp_mag", 3, 3, "mag", "phot.mag;em.opt.V", ValueType::Float32,
     "Hipparcos magnitude Hp of a Supplement 1 star that has it in place of VT (flag H); null otherwise"},
};

// The export's nine columns, the first of the table.
inline constexpr std::span<const ResultColumnFacts, kResultColumnCount> kResultColumns{kColumnTable,
                                                                                       kResultColumnCount};

constexpr const ResultColumnFacts& columnFacts(ResultColumn column) {
    return kColumnTable[static_cast<size_t>(column)];
}

// The table is in the enum's order, so a column finds its own line.
static_assert([] {
    for (size_t i = 0; i < kColumnTableSize; ++i)
        if (static_cast<size_t>(kColumnTable[i].column) != i) return false;
    return true;
}());

// The export's header line, CR LF included and a terminator after it: the names in the
// table's order, separated by tabs.
inline constexpr auto kExportHeaderChars = [] {
    constexpr size_t kLength = [] {
        size_t length = 0;
        for (const ResultColumnFacts& c : kResultColumns) length += c.name.size() + 1;  // and a tab
        return length + 2;  // the last tab's place holds CR, then LF and the terminator
    }();
    std::array<wchar_t, kLength> text{};
    size_t at = 0;
    for (const ResultColumnFacts& c : kResultColumns) {
        if (at > 0) text[at++] = L'\t';
        for (char ch : c.name) text[at++] = static_cast<wchar_t>(ch);
    }
    text[at++] = L'\r';
    text[at++] = L'\n';
    return text;
}();
