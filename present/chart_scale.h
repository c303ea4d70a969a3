// The two scales a finder chart shows: disc size by magnitude, and a bar of round angular length.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Disc radii from the chart's faint limit (smallest disc) up to a bright limit (largest disc),
// in steps of equal size per magnitude; stars brighter than the bright limit get the largest
// disc, and stars fainter than the faint limit the smallest.
struct MagnitudeScale {
    int faintLimit;   // a whole magnitude
    int brightLimit;  // a whole magnitude, 6 to 10 brighter than faintLimit
    double smallestRadius;
    double largestRadius;
    bool fainterStars;  // some stars of the chart are fainter than faintLimit
};

// The scale for stars of these magnitudes (NaN for a star without any) on a chart whose search
// circle has radius circleRadius. Only magnitudes within [kBrightestMagnitude,
// kFaintestMagnitude] set the limits, so they stay whole magnitudes of that range whatever the
// values. The more crowded the circle, the smaller the discs; in a
// crowded field the faint limit moves up until the discs, counted beyond the smallest size,
// cover at most a twentieth of the circle, so the stars an observer looks for stand out from
// the faint crowd.
MagnitudeScale magnitudeScaleFor(const std::vector<double>& magnitudes, double circleRadius);

// The radius of the disc of a star of this magnitude; the smallest for NaN (no magnitude).
double discRadius(const MagnitudeScale& scale, double magnitude);

// The whole magnitudes the legend shows, brightest first: every one from the bright limit to
// the faint limit, or every other one when that would be more than eight; the faint limit is
// always the last.
std::vector<int> legendMagnitudes(const MagnitudeScale& scale);

// A bar of round length at the centre of the chart.
struct ScaleBar {
    double lengthUnits;  // on the chart
    std::string text;    // UTF-8: "5′", "0.5′", "1°", "2°"
};

// The longest round length (0.1′, 0.2′, 0.5′, 1′, 2′, 5′, 10′, 15′, 20′, 30′, 1°, 2°, 5°)
// whose bar is no longer than maxUnits, given how many chart units one radian spans at the
// centre; the shortest when none is short enough.
ScaleBar chooseScaleBar(double unitsPerRadian, double maxUnits);
