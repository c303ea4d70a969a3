// Disc sizes by magnitude and the round lengths of the scale bar.
#include "present/chart_scale.h"

#include <algorithm>
#include <cmath>

#include "catalog/star_record.h"
#include "present/svg_text.h"
#include "search/haversine.h"

namespace {

// A chart never spreads fewer magnitudes than this over its sizes, so a field of near-equal
// stars does not look like one of giants and dwarfs; nor more than kMaximumSpan.
constexpr int kMinimumSpan = 6;
constexpr int kMaximumSpan = 10;

// The share of the search circle that the discs may cover beyond the smallest size before the
// faint limit moves up.
constexpr double kMostCover = 0.05;

int brightLimitFor(int faintLimit, double brightest) {
    const int bright = std::isnan(brightest) ? faintLimit : static_cast<int>(std::floor(brightest));
    return std::clamp(bright, faintLimit - kMaximumSpan, faintLimit - kMinimumSpan);
}

}  // namespace

MagnitudeScale magnitudeScaleFor(const std::vector<double>& magnitudes, double circleRadius) {
    // Only magnitudes a star can have set the limits: they become whole numbers of a small
    // range, and the faint limit below steps through them one by one. A wild value (1e9, 3e38)
    // gets a disc at an end of the scale like any star beyond it.
    double brightest = NAN, faintest = NAN;
    for (double m : magnitudes) {
        if (!(m >= kBrightestMagnitude && m <= kFaintestMagnitude)) continue;  // NaN too
        if (!(m >= brightest)) brightest = m;
        if (!(m <= faintest)) faintest = m;
    }
    // The radius of a disc of the circle's area shared out among the stars: a crowded field
    // gets smaller discs.
    const double room = circleRadius / std::sqrt(static_cast<double>(std::max<size_t>(magnitudes.size(), 1)));
    MagnitudeScale scale{};
    scale.smallestRadius = std::clamp(room * 0.25, 0.6, 1.6);
    scale.largestRadius = std::clamp(room * 2.5, 5.5, 9.0);
    scale.faintLimit = std::isnan(faintest) ? 12 : static_cast<int>(std::ceil(faintest));
    scale.brightLimit = brightLimitFor(scale.faintLimit, brightest);
    auto cover = [&] {
        double area = 0;
        for (double m : magnitudes) {
            if (!(m < scale.faintLimit)) continue;  // NaN or faint: the smallest disc, which costs nothing here
            const double r = discRadius(scale, m);
            area += r * r - scale.smallestRadius * scale.smallestRadius;
        }
        return area / (circleRadius * circleRadius);
    };
    while (scale.faintLimit > std::ceil(brightest) + 2 && cover() > kMostCover) {
        --scale.faintLimit;
        scale.brightLimit = brightLimitFor(scale.faintLimit, brightest);
    }
    scale.fainterStars = faintest > scale.faintLimit;
    return scale;
}

double discRadius(const MagnitudeScale& scale, double magnitude) {
    if (std::isnan(magnitude)) return scale.smallestRadius;
    const double span = scale.faintLimit - scale.brightLimit;
    const double brightness = std::clamp((scale.faintLimit - magnitude) / span, 0.0, 1.0);
    // At the bright end exactly the largest disc: smallest + (largest - smallest) can round to
    // a neighbour of largest, and the legend's brightest disc would differ from the star's.
    if (brightness == 1.0) return scale.largestRadius;
    return scale.smallestRadius + (scale.largestRadius - scale.smallestRadius) * brightness;
}

std::vector<int> legendMagnitudes(const MagnitudeScale& scale) {
    const int step = scale.faintLimit - scale.brightLimit + 1 > 8 ? 2 : 1;
    std::vector<int> magnitudes;
    for (int m = scale.faintLimit; m >= scale.brightLimit; m -= step) magnitudes.insert(magnitudes.begin(), m);
    return magnitudes;
}

ScaleBar chooseScaleBar(double unitsPerRadian, double maxUnits) {
    static constexpr double kRoundArcmin[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 20, 30, 60, 120, 300};
    const double unitsPerArcmin = unitsPerRadian * kDegToRad / 60.0;
    double arcmin = kRoundArcmin[0];
    for (double candidate : kRoundArcmin)
        if (candidate * unitsPerArcmin <= maxUnits) arcmin = candidate;
    ScaleBar bar{arcmin * unitsPerArcmin, {}};
    if (arcmin >= 60) {
        appendShortest(bar.text, arcmin / 60);
        bar.text += "\u00B0";
    } else {
        appendShortest(bar.text, arcmin);
        bar.text += "\u2032";
    }
    return bar;
}
