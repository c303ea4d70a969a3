// One record of the public Tycho-2 main catalogue (tyc2.dat.NN or catalog.dat) read into a
// StarRecord.
//
// A record is 206 characters followed by CR LF (LF in some copies): 32 fields separated by '|',
// where TYC1 TYC2 TYC3 count as one field and so do HIP and its CCDM letters. The fields the
// converter reads, by column of the public format description (1-based, inclusive):
//
//   columns   format     label    unit     becomes
//   1-12      I4 I5 I1   TYC1-3   -        tyc, "%04u %05u %u"; each part at least 1
//   14        A1         pflag    -        ' ', 'P', or 'X' (no mean position, no proper motion)
//   16-27     F12.8      RAmdeg   deg      raE8 (mean position, ICRS, epoch J2000)
//   29-40     F12.8      DEmdeg   deg      decE8
//   42-48     F7.1       pmRA     mas/yr   pmRa, already multiplied by cos(Dec)
//   50-56     F7.1       pmDE     mas/yr   pmDec; blank together with pmRA = no proper motion
//   111-116   F6.3       BTmag    mag      bt, blank = absent
//   124-129   F6.3       VTmag    mag      vt, blank = absent; never both blank
//   143-151   I6 A3      HIP CCDM -        hip, blank = 0; the CCDM component letters are dropped
//   153-164   F12.8      RAdeg    deg      raE8 of a pflag 'X' star (observed position)
//   166-177   F12.8      DEdeg    deg      decE8 of a pflag 'X' star
//
// Positions become integers of 1e-8 deg straight from the digits; magnitudes and proper motions
// become the binary32 nearest to their decimal text; absent values are kAbsentBits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/star_record.h"

inline constexpr size_t kTycho2RecordChars = 206;

// One field of the record: its label in the format description and its columns (1-based,
// inclusive). Every field but the last is followed by '|' in column lastColumn + 1.
struct Tycho2Field {
    std::string_view label;
    size_t firstColumn;
    size_t lastColumn;
};

inline constexpr std::array<Tycho2Field, 32> kTycho2Fields = {{
    {"TYC1 TYC2 TYC3", 1, 12}, {"pflag", 14, 14},      {"RAmdeg", 16, 27},
    {"DEmdeg", 29, 40},        {"pmRA", 42, 48},       {"pmDE", 50, 56},
    {"e_RAmdeg", 58, 60},      {"e_DEmdeg", 62, 64},   {"e_pmRA", 66, 69},
    {"e_pmDE", 71, 74},        {"EpRAm", 76, 82},      {"EpDEm", 84, 90},
    {"Num", 92, 93},           {"q_RAmdeg", 95, 97},   {"q_DEmdeg", 99, 101},
    {"q_pmRA", 103, 105},      {"q_pmDE", 107, 109},   {"BTmag", 111, 116},
    {"e_BTmag", 118, 122},     {"VTmag", 124, 129},    {"e_VTmag", 131, 135},
    {"prox", 137, 139},        {"TYC", 141, 141},      {"HIP CCDM", 143, 151},
    {"RAdeg", 153, 164},       {"DEdeg", 166, 177},    {"EpRA-1990", 179, 182},
    {"EpDE-1990", 184, 187},   {"e_RAdeg", 189, 193},  {"e_DEdeg", 195, 199},
    {"posflg", 201, 201},      {"corr", 203, 206},
}};

// Reads the 206 characters of one record, without its line end. On failure returns false with
// a sentence in `error` that names the field ("field BTmag: ..."); `record` is then not to be
// used.
bool parseTycho2Record(std::string_view line, StarRecord& record, std::string& error);

// A whole number as decimal text, for the converter's messages.
std::string numberText(uint64_t value);

// The helpers below read the text of one field. Each returns false with the reason in `error`
// (without the field's name) when the text does not have the field's format.

// The TYC1 TYC2 TYC3 field at the start of `line` (columns 1-12, as in Supplement 1 too): three
// whole numbers of at least 1 in columns 1-4, 6-10 and 12, blanks in 5 and 11, written into the
// 12 tyc bytes. Unlike the helpers below, the error names its part ("field TYC2: ...").
bool parseTyc(std::string_view line, char (&tyc)[12], std::string& error);

// True when the text is empty or only blanks.
bool isBlankField(std::string_view text);

// Right-aligned decimal text with exactly `decimals` digits after the point: blanks, an
// optional '-', at least one digit, '.', the decimals. `scaled` is the value times
// 10^decimals, computed on the digits alone.
bool parseFixedDecimal(std::string_view text, int decimals, int64_t& scaled, std::string& error);

// An F12.8 angle: [deg : 1e-8 deg], exact since the text has 8 decimals.
bool parseAngleE8(std::string_view text, int64_t& angleE8, std::string& error);

// An F6.3 magnitude: the binary32 nearest to the thousandths of the text; blank gives the
// absent value.
bool parseMagnitude(std::string_view text, float& magnitude, std::string& error);

// An F7.1 proper motion, not blank: the binary32 nearest to the tenths of the text
// [mas/yr : mas/yr].
bool parseProperMotionMasPerYear(std::string_view text, float& masPerYear, std::string& error);

// A right-aligned whole number of at least one digit: blanks then digits.
bool parseUnsigned(std::string_view text, uint32_t& value, std::string& error);

// The HIP CCDM field: blank (hip 0), or a Hipparcos number from 1 followed by up to three
// CCDM component letters, blanks around.
bool parseHip(std::string_view text, int32_t& hip, std::string& error);
