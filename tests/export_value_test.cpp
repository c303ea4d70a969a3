// The narrow export text of table values: the same characters as the general fixed-point
// conversion and as formatCell, for every value of the sample sky and for the values where a
// quick conversion could go wrong (near halves, the smallest and largest, signs).
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/star_record.h"
#include "present/value_format.h"
#include "query/field_text.h"
#include "tests/support/random_draws.h"
#include "tests/support/sample_catalog.h"

namespace {

std::string toCharsFixed(double value, int decimals) {
    char text[400];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr);
}

std::string exportNumber(double value, int decimals) {
    std::string text;
    appendExportNumber(text, value, decimals);
    return text;
}

std::string narrow(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        if (c == L'\u2014') bytes += "\xE2\x80\x94";
        else bytes += static_cast<char>(c);
    }
    return bytes;
}

TEST(ExportNumber, IsTheGeneralFixedPointConversion) {
    std::vector<double> values = {0.0,     -0.0,     0.5,      -0.5,     1.5,      2.5,      0.0625, -0.0625,
                                  0.125,   0.0005,   -0.00049, 1e-9,     -1e-9,    359.99999999, 1e12, -1e14,
                                  123456789.123456789, 0.045, 0.055, 4.9999999999, 0x1p50 / 1000, 0x1p52,
                                  std::nextafter(0.5, 1.0), std::nextafter(0.5, 0.0), 1e300, -1e-300};
    // Halves at every number of decimals, and their neighbours.
    for (int d = 0; d <= 8; ++d) {
        for (double half : {0.5, 2.5, 7.5, 12345.5}) {
            const double v = half / std::pow(10.0, d);
            values.insert(values.end(), {v, -v, std::nextafter(v, 0.0), std::nextafter(v, 1e9)});
        }
    }
    RandomDraws draws{12345};  // values over many magnitudes
    for (int i = 0; i < 200000; ++i) {
        const uint64_t draw = draws.next();
        const double mantissa = static_cast<double>(draw >> 11) * 0x1p-53;
        const int exponent = static_cast<int>(draw % 40) - 20;
        values.push_back((draw & 1 ? -1 : 1) * mantissa * std::pow(10.0, exponent));
    }
    for (double v : values)
        for (int d = 0; d <= 8; ++d) ASSERT_EQ(exportNumber(v, d), toCharsFixed(v, d)) << v << " with " << d << " decimals";
    EXPECT_EQ(exportNumber(std::nan(""), 3), "");
    EXPECT_EQ(exportNumber(-INFINITY, 3), "");
}

TEST(ExportValue, EveryRecordOfTheSampleSkyReadsAsFormatCellGivesIt) {
    const Catalog& catalog = sampleCatalog();
    MatchList one;
    one.entries.push_back(Match{0, 0});
    const ResultColumn columns[] = {ResultColumn::Tyc, ResultColumn::Hip, ResultColumn::Ra,   ResultColumn::Dec,
                                    ResultColumn::Bt,  ResultColumn::Vt,  ResultColumn::PmRa, ResultColumn::PmDec};
    std::string bytes;
    for (uint32_t n = 0; n < kRecordCount; ++n) {
        one.entries[0].record = n;
        const ResultRows rows{catalog.records, &one, SearchMode::Identifier};
        const StarRecord record = readRecord(catalog.records + n);
        for (ResultColumn column : columns) {
            const uint32_t kind = static_cast<uint32_t>(column);
            bytes.clear();
            appendExportValue(bytes, record, column);
            ASSERT_EQ(bytes, narrow(formatCell(rows, 0, kind, FormatMode::Export))) << "record " << n << ", kind " << kind;
        }
        // The identifier as "%d %d %d" reads the 12 bytes.
        char tyc[13] = {};
        std::memcpy(tyc, record.tyc, 12);
        int parts[3];
        ASSERT_EQ(std::sscanf(tyc, "%d %d %d", &parts[0], &parts[1], &parts[2]), 3) << n;
        bytes.clear();
        appendExportValue(bytes, record, ResultColumn::Tyc);
        ASSERT_EQ(bytes, "TYC " + std::to_string(parts[0]) + "-" + std::to_string(parts[1]) + "-" +
                             std::to_string(parts[2])) << n;
        // And the positions as the general conversion writes them.
        ASSERT_EQ(exportNumber(static_cast<double>(record.raE8) * kE8ToDeg, 8),
                  toCharsFixed(static_cast<double>(record.raE8) * kE8ToDeg, 8));
        ASSERT_EQ(exportNumber(static_cast<double>(record.decE8) * kE8ToDeg, 8),
                  toCharsFixed(static_cast<double>(record.decE8) * kE8ToDeg, 8));
    }
}

TEST(ExportValue, DamagedIdentifierBytesGiveTheDash) {
    StarRecord record{};
    std::memcpy(record.tyc, "abcd efghi j", 12);
    std::string bytes;
    appendExportValue(bytes, record, ResultColumn::Tyc);
    EXPECT_EQ(bytes, "\xE2\x80\x94");
}

}  // namespace

namespace {

// Table values read through the quick exact path give the correctly rounded value from_chars
// gives, for numbers with up to 15 digits and beyond.
TEST(TableNumber, IsTheCorrectlyRoundedValue) {
    RandomDraws draws{987654321};
    for (int i = 0; i < 300000; ++i) {
        const uint64_t draw = draws.next();
        const int digitCount = 1 + static_cast<int>(draw >> 59) % 18;  // 1 to 18 digits
        std::string text;
        uint64_t bits = draw;
        for (int d = 0; d < digitCount; ++d) {
            text += static_cast<char>('0' + bits % 10);
            bits /= 10;
            if (bits == 0) bits = draw >> 7;
        }
        const size_t point = static_cast<size_t>(draw >> 40) % (text.size() + 1);
        if (point < text.size()) text.insert(point, ".");
        double expected = 0;
        const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(read.ec, std::errc{}) << text;
        const std::optional<double> value = parseTableNumber(text, 0, 1e30);
        ASSERT_TRUE(value.has_value()) << text;
        ASSERT_EQ(*value, expected) << text;
        ASSERT_EQ(*parseTableNumber("-" + text, -1e30, 0), -expected) << text;
    }
}

}  // namespace
