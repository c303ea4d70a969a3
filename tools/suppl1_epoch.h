// Supplement 1 positions between the file's epoch J1991.25 and the catalogue's J2000.0, on the
// grid of 1e-8 deg the two hold them in.
#pragma once

#include <cstdint>

struct PositionE8 {
    int64_t raE8;   // [0, 36,000,000,000)
    int64_t decE8;  // [-9,000,000,000, 9,000,000,000]
};

// The stored J2000.0 position of a star given at J1991.25: carried by its proper motion
// (positionAtEpoch, kSuppl1YearsToJ2000 years) and rounded to the nearest 1e-8 deg, RA 360
// folding to 0. A star whose proper motion is absent keeps its integers.
PositionE8 carryToJ2000(PositionE8 at1991, float pmRaCosDecMasYr, float pmDecMasYr);

// The inverse for writing the file: a J1991.25 position that carryToJ2000 takes exactly to
// `at2000`. The star is carried back and the guess refined against the forward carry; then rows
// of declination around it are tried, nearest first, each with its right ascension refined on
// the row and the grid points around that (up to 3 steps of 1e-8 deg either way). The first
// that carries exactly is taken: rounding after the carry leaves some J2000.0 integers reached
// by no J1991.25 one, or by one other than the nearest. False when none does.
bool findJ1991Position(PositionE8 at2000, float pmRaCosDecMasYr, float pmDecMasYr, PositionE8& at1991);
