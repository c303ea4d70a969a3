// Writing a supplement blob back out as the public Tycho-2 Supplement 1 file, suppl_1.dat, so the
// conversion and its download can be tested offline.
#pragma once

#include <string>
#include <vector>

#include "tools/suppl1_record.h"

// One star as a line of Supplement 1: 122 characters, without the line end. flag is 'H' for a
// star with a HIP and 'T' otherwise; mflag is 'H' for a star with Hp, 'B' or 'V' for one with
// only BT or only VT, blank for both. The position is carried back to J1991.25 as the integers
// that the conversion carries to the stored ones (findJ1991Position). The fields the
// conversion does not keep hold fixed plausible values. False with a sentence in `error` when
// the star has no line that reads back to the same record and Hp, such as one with both Hp and
// a Tycho magnitude.
bool formatSuppl1Line(const SupplementStar& star, std::string& line, std::string& error);

// Writes the stars in the order of their tyc, as the public file runs, with CR LF line ends:
// gzip-compressed when `path` ends in ".gz" (no name and no time stamp in the header, so the
// bytes are the same on every run), plain otherwise. Each line is read back with the
// conversion's parser before it is written; the file is written under a temporary name and
// renamed when complete.
bool writeSuppl1File(std::vector<SupplementStar> stars, const std::string& path, std::string& error);
