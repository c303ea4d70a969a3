// One record of Tycho-2 Supplement 1 (suppl_1.dat) read into a StarRecord and its Hp.
//
// A record is 122 characters: 18 fields separated by '|', where TYC1 TYC2 TYC3 count as one
// field and so do HIP and its CCDM letter. By column of the public format description (1-based,
// inclusive):
//
//   columns   format     label    unit     becomes
//   1-12      I4 I5 I1   TYC1-3   -        tyc, "%04u %05u %u"; each part at least 1
//   14        A1         flag     -        'H' (from Hipparcos) or 'T' (from Tycho-1); not kept
//   16-27     F12.8      RAdeg    deg      raE8 after the carry to J2000.0 (ICRS, epoch J1991.25)
//   29-40     F12.8      DEdeg    deg      decE8 after the carry; always signed, "+01.57351477"
//   42-48     F7.1       pmRA     mas/yr   pmRa, already multiplied by cos(Dec)
//   50-56     F7.1       pmDE     mas/yr   pmDec; blank together with pmRA = no proper motion
//   58-80     4 x F5.1   e_...    mas      errors of position and proper motion; checked only
//   82        A1         mflag    -        ' ': BT and VT from Tycho-1; 'H': VTmag holds Hp and
//                                          BTmag is blank; another letter: one Tycho-1 magnitude
//   84-89     F6.3       BTmag    mag      bt, blank = absent
//   91-95     F5.3       e_BTmag  mag      checked only
//   97-102    F6.3       VTmag    mag      vt, or Hp when mflag is 'H' (vt then absent)
//   104-108   F5.3       e_VTmag  mag      checked only
//   110-112   I3         prox     0.1"     checked only
//   114       A1         TYC      -        ' ' or 'T' (a Tycho-1 star); checked only
//   116-121   I6         HIP      -        hip, blank = 0
//   122       A1         CCDM     -        the component letter, only with a HIP; dropped
//
// Positions are given at epoch J1991.25. A star with a proper motion is carried to J2000.0 by it
// (positionAtEpoch, 8.75 Julian years) and stored at the nearest 1e-8 deg; a star without one
// keeps the integers of its text. Magnitudes and proper motions become the binary32 nearest to
// their decimal text; absent values are kAbsentBits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/star_record.h"
#include "tools/tycho2_record.h"

inline constexpr size_t kSuppl1RecordChars = 122;

// Julian years from the supplement's epoch J1991.25 to the catalogue's J2000.0.
inline constexpr double kSuppl1YearsToJ2000 = 8.75;

// The fields of the record, as kTycho2Fields for the main catalogue. Every field but the last is
// followed by '|' in column lastColumn + 1.
inline constexpr std::array<Tycho2Field, 18> kSuppl1Fields = {{
    {"TYC1 TYC2 TYC3", 1, 12}, {"flag", 14, 14},     {"RAdeg", 16, 27},   {"DEdeg", 29, 40},
    {"pmRA", 42, 48},          {"pmDE", 50, 56},     {"e_RAdeg", 58, 62}, {"e_DEdeg", 64, 68},
    {"e_pmRA", 70, 74},        {"e_pmDE", 76, 80},   {"mflag", 82, 82},   {"BTmag", 84, 89},
    {"e_BTmag", 91, 95},       {"VTmag", 97, 102},   {"e_VTmag", 104, 108}, {"prox", 110, 112},
    {"TYC", 114, 114},         {"HIP CCDM", 116, 122},
}};

// A star of the supplement: its record in the catalogue layout, and its Hipparcos magnitude Hp
// when its VTmag column held one (mflag 'H'), else the absent value.
struct SupplementStar {
    StarRecord record;
    float hp;
};

// Reads the 122 characters of one record, without its line end. On failure returns false with
// a sentence in `error` that names the field ("field BTmag: ..."); `star` is then not to be used.
bool parseSuppl1Record(std::string_view line, SupplementStar& star, std::string& error);

// The supplement's signed F12.8 declination: '+' or '-', two digits, '.', eight digits
// [deg : 1e-8 deg], exact from the digits.
bool parseSignedAngleE8(std::string_view text, int64_t& angleE8, std::string& error);
