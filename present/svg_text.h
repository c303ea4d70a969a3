// Numbers in an SVG document, through std::to_chars: the same bytes on every platform.
#pragma once

#include <string>

// value with exactly `decimals` decimals, rounded to nearest, as the results table writes its
// numbers ("-" for every negative value, also one that rounds to zero).
void appendFixed(std::string& text, double value, int decimals);

// value with two decimals, as the chart's coordinates are written: the value times 100 rounded
// to the nearest integer (halves away from zero), written through std::to_chars. Quicker than
// the general conversion and the same bytes everywhere; it may differ from it by one in the
// last digit when the value lies within a rounding error of a half hundredth.
void appendHundredths(std::string& text, double value);

// The shortest decimal text that reads back as value ("0.1", "5", "1.25").
void appendShortest(std::string& text, double value);

void appendInteger(std::string& text, long long value);
