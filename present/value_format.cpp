// Formatting of catalogue values: fixed-point numbers, identifiers and the cells of a result.
#include "present/value_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <charconv>
#include <cstring>
#include <limits>

#include "catalog/cell_geometry.h"
#include "present/decimal_separator.h"

namespace {

constexpr wchar_t kEmDash[] = L"\u2014";
constexpr char kEmDashUtf8[] = "\xE2\x80\x94";

std::wstring widen(const char* first, const char* last) {
    return std::wstring(first, last);  // the conversions write ASCII only
}

constexpr double kPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

constexpr uint64_t kIntegerPowersOfTen[] = {1,
                                            10,
                                            100,
                                            1000,
                                            10000,
                                            100000,
                                            1000000,
                                            10000000,
                                            100000000,
                                            1000000000,
                                            10000000000,
                                            100000000000,
                                            1000000000000,
                                            10000000000000,
                                            100000000000000,
                                            1000000000000000,
                                            10000000000000000,
                                            100000000000000000,
                                            1000000000000000000,
                                            10000000000000000000u};

// The number of decimal digits of n, none for 0: its binary length times log10(2), one less
// where n lies below the power of ten that gives.
int decimalDigits(uint64_t n) {
    const int estimate = static_cast<int>(std::bit_width(n) * 1233 >> 12);
    return estimate + (n >= kIntegerPowersOfTen[estimate] ? 1 : 0);
}

// The 8 digits of n (below 10^8), leading zeros and all, as ASCII in a word whose lowest byte
// is the first digit: split into halves of 4 digits, of 2, then single digits, every lane at
// once, by multiplications that divide exactly below the lanes' bounds (10^4 and 10^2).
static_assert(std::endian::native == std::endian::little);
uint64_t eightDigits(uint32_t n) {
    const uint64_t fours = (n / 10000) | (static_cast<uint64_t>(n % 10000) << 32);
    const uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007F0000007F;
    const uint64_t twos = hundreds | ((fours - hundreds * 100) << 16);
    const uint64_t tens = (twos * 103 >> 10) & 0x000F000F000F000F;
    const uint64_t ones = tens | ((twos - tens * 10) << 8);
    return ones + 0x3030303030303030;
}

void storeWord(char* at, uint64_t word) { std::memcpy(at, &word, sizeof word); }

// The quick way to the same characters, for the values of a table: the value scaled by
// 10^decimals and rounded to an integer, whose digits get the point put in. The product is off
// the exact scaled value by at most one unit in its last place, so the rounding goes the way
// the exact value's does unless the fraction lies that close to one half; such values, and
// large ones, take the general conversion. 0 when it does not apply. Up to 8 bytes past the
// text may be written over.
size_t scaledIntegerChars(char* buffer, double value, int decimals) {
    if (decimals < 0 || decimals > 8 || !std::isfinite(value)) return 0;
    const double scaled = std::fabs(value) * kPowersOfTen[decimals];
    if (!(scaled < 0x1p50)) return 0;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;  // exact: both below 2^50 with the same exponent or less
    const double doubt = scaled * 0x1p-51 + 0x1p-60;
    if (std::fabs(fraction - 0.5) <= doubt) return 0;
    const uint64_t rounded = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    // The (at most 16) digits in two words of 8, then each part stored a word at a time from
    // its word shifted to it, the bytes past the part overwritten by the next or left as room.
    const int digitCount = std::max(decimalDigits(rounded), decimals + 1);
    const int wholeDigits = digitCount - decimals;
    const int wholeInLow = 8 - decimals;  // the low word's digits before the decimals
    const uint64_t low = eightDigits(static_cast<uint32_t>(rounded % 100'000'000));
    char* at = buffer;
    if (std::signbit(value)) *at++ = '-';
    if (wholeDigits > wholeInLow) {
        const uint64_t high = eightDigits(static_cast<uint32_t>(rounded / 100'000'000));
        const int fromHigh = wholeDigits - wholeInLow;
        storeWord(at, high >> (8 * (8 - fromHigh)));
        at += fromHigh;
        storeWord(at, low);
        at += wholeInLow;
    } else {
        storeWord(at, low >> (8 * (wholeInLow - wholeDigits)));
        at += wholeDigits;
    }
    if (decimals > 0) {
        *at++ = '.';
        storeWord(at, low >> (8 * wholeInLow));
        at += decimals;
    }
    return static_cast<size_t>(at - buffer);
}

// "%.*f" in the C locale: the exact binary value rounded to nearest, ties to even, "-" for
// every negative value (also -0.0 and values that round to zero), a full stop, no grouping.
// std::to_chars gives the same digits on every platform, whichever C library is underneath.
// buffer has kExportValueRoom bytes of room.
size_t fixedPointChars(char* buffer, double value, int decimals) {
    if (const size_t quick = scaledIntegerChars(buffer, value, decimals)) return quick;
    std::to_chars_result done = std::to_chars(buffer, buffer + kExportValueRoom, value, std::chars_format::fixed, decimals);
    if (done.ec != std::errc{}) return 0;
    return static_cast<size_t>(done.ptr - buffer);
}

std::wstring fixedPoint(double value, int decimals) {
    char buffer[kExportValueRoom];
    return widen(buffer, buffer + fixedPointChars(buffer, value, decimals));
}

bool isNanOrInfinity(double value) {
    return (std::bit_cast<uint64_t>(value) >> 52 & 0x7FF) == 0x7FF;
}

// One number of a "%d" read: white space, an optional sign, at least one digit. A value
// outside int's range, which "%d" leaves undefined, counts as no number at all (it needs 10
// digits, which leaves no room for three numbers in the 12 bytes anyway).
bool readInt(const char*& at, int& value) {
    while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    if (*at < '0' || *at > '9') return false;
    // The field has 12 bytes, so at most 12 digits: int64 holds them without overflow.
    int64_t magnitude = 0;
    for (; *at >= '0' && *at <= '9'; ++at) magnitude = magnitude * 10 + (*at - '0');
    int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX || signedValue < INT32_MIN) return false;
    value = static_cast<int>(signedValue);
    return true;
}

// Whether the 12 tyc bytes have the layout every converted record has, "dddd ddddd d".
bool hasConvertedTycLayout(const char* t) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return t[4] == ' ' && t[10] == ' ' && digit(t[0]) && digit(t[1]) && digit(t[2]) && digit(t[3]) && digit(t[5]) &&
           digit(t[6]) && digit(t[7]) && digit(t[8]) && digit(t[9]) && digit(t[11]);
}

// The three numbers of the record's 12 tyc bytes, read as "%d %d %d" reads them; false when
// they do not read as three numbers.
bool readTycParts(const StarRecord& record, int (&parts)[3]) {
    // The terminator after the 12 bytes keeps the reading inside the field, away from hip.
    char text[13];
    std::memcpy(text, record.tyc, 12);
    text[12] = '\0';
    // As "%d %d %d" reads: the blanks of the format match any white space, which each number
    // skips anyway, so the reads simply follow one another.
    const char* at = text;
    for (int& part : parts)
        if (!readInt(at, part)) return false;
    return true;
}

// Room for "TYC " and three numbers of up to 11 characters each with their hyphens.
constexpr size_t kTycRoom = 40;
static_assert(kTycRoom <= kExportValueRoom);

// "TYC a-b-c" from the record's 12 tyc bytes, as ASCII characters, into kTycRoom bytes; 0 when
// they do not read as three numbers. The one writer of the identifier, for the screen and for
// the tables.
size_t tycChars(char* buffer, const StarRecord& record) {
    // The usual layout: its digits copied without the leading zeros, as the numbers read from
    // them would be written; anything else is read as numbers first.
    const char* t = record.tyc;
    if (hasConvertedTycLayout(t)) {
        char* at = buffer;
        std::memcpy(at, "TYC ", 4);
        at += 4;
        auto copyNumber = [&](const char* first, int length) {
            int zeros = 0;
            while (zeros < length - 1 && first[zeros] == '0') ++zeros;
            std::memcpy(at, first + zeros, static_cast<size_t>(length - zeros));
            at += length - zeros;
        };
        copyNumber(t, 4);
        *at++ = '-';
        copyNumber(t + 5, 5);
        *at++ = '-';
        *at++ = t[11];
        return static_cast<size_t>(at - buffer);
    }
    int parts[3];
    if (!readTycParts(record, parts)) return 0;
    char* at = buffer;
    std::memcpy(at, "TYC ", 4);
    at += 4;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) *at++ = '-';
        at = std::to_chars(at, buffer + kTycRoom, parts[i]).ptr;
    }
    return static_cast<size_t>(at - buffer);
}

// The Hipparcos number as its digits; the one writer of it. Written as the signed number it is
// stored as: a negative one, which no catalogue checked on loading holds, shows as negative
// rather than as a large unsigned number.
size_t hipChars(char* buffer, int32_t hip) {
    return static_cast<size_t>(std::to_chars(buffer, buffer + 16, hip).ptr - buffer);
}

// The decimals of a column's numbers in the mode.
int decimalsOf(ResultColumn column, FormatMode mode) {
    const ResultColumnFacts& facts = columnFacts(column);
    return mode == FormatMode::Display ? facts.displayDecimals : facts.exportDecimals;
}

}  // namespace

std::wstring missingMark(FormatMode mode) {
    return mode == FormatMode::Display ? kEmDash : L"";
}

std::wstring formatLocalized(double value, int decimals) {
    std::wstring text = fixedPoint(value, decimals);
    // Asked at every call, never kept. Only a comma is ever substituted: any other separator
    // (or none) leaves the full stop.
    std::wstring separator = userDecimalSeparator();
    if (!separator.empty() && separator[0] == L',') {
        for (wchar_t& c : text)
            if (c == L'.') c = L',';
    }
    return text;
}

std::wstring formatNumber(double value, int decimals, FormatMode mode) {
    if (isNanOrInfinity(value)) return missingMark(mode);
    if (mode == FormatMode::Display) return formatLocalized(value, decimals);
    return fixedPoint(value, decimals);
}

std::wstring formatTyc(const StarRecord& record) {
    char buffer[kTycRoom];
    const size_t length = tycChars(buffer, record);
    if (length == 0) return kEmDash;
    return widen(buffer, buffer + length);
}

char* writeExportNumber(char* at, double value, int decimals) {
    if (isNanOrInfinity(value)) return at;  // the export's missing mark is no text at all
    return at + fixedPointChars(at, value, decimals);
}

void appendExportNumber(std::string& bytes, double value, int decimals) {
    char buffer[kExportValueRoom];
    bytes.append(buffer, writeExportNumber(buffer, value, decimals));
}

double recordNumber(const StarRecord& record, ResultColumn column) {
    switch (column) {
    case ResultColumn::Ra:
        return raDeg(record);
    case ResultColumn::Dec:
        return decDeg(record);
    case ResultColumn::Bt:
        return record.bt;
    case ResultColumn::Vt:
        return record.vt;
    case ResultColumn::PmRa:
        return record.pmRa;
    case ResultColumn::PmDec:
        return record.pmDec;
    default:  // no number of the record alone
        return std::numeric_limits<double>::quiet_NaN();
    }
}

char* writeExportValue(char* at, const StarRecord& record, ResultColumn column) {
    switch (column) {
    case ResultColumn::Tyc: {
        const size_t length = tycChars(at, record);
        if (length != 0) return at + length;
        std::memcpy(at, kEmDashUtf8, sizeof kEmDashUtf8 - 1);
        return at + sizeof kEmDashUtf8 - 1;
    }
    case ResultColumn::Hip:
        return record.hip == 0 ? at : at + hipChars(at, record.hip);
    case ResultColumn::Separation:  // no value of the record alone
        return at;
    default:
        return writeExportNumber(at, recordNumber(record, column), columnFacts(column).exportDecimals);
    }
}

void appendExportValue(std::string& bytes, const StarRecord& record, ResultColumn column) {
    char buffer[kExportValueRoom];
    bytes.append(buffer, writeExportValue(buffer, record, column));
}

std::wstring formatCell(const ResultRows& rows, size_t row, uint32_t kind, FormatMode mode) {
    const MatchList& results = *rows.matches;
    if (row >= results.size() || kind > PmDecColumn) return {};
    const ResultColumn column = static_cast<ResultColumn>(kind);

    const Match& match = results[row];
    const StarRecord record = readRecord(rows.records + match.record);
    switch (column) {
    case ResultColumn::Tyc:
        return formatTyc(record);
    case ResultColumn::Hip: {
        if (record.hip == 0) return missingMark(mode);
        char buffer[16];
        return widen(buffer, buffer + hipChars(buffer, record.hip));
    }
    case ResultColumn::Separation:
        // The mode of the moment: an identifier search has no centre to measure from.
        if (rows.mode == SearchMode::Identifier) return missingMark(mode);
        return formatNumber(match.separation, decimalsOf(column, mode), mode);
    default:
        return formatNumber(recordNumber(record, column), decimalsOf(column, mode), mode);
    }
}
