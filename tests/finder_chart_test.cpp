// The finder chart's geometry: the tangent-plane projection against its textbook formula, the
// propagation to another epoch, the scale bar's round lengths, disc sizes and label placement.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalog/star_record.h"
#include "present/chart_labels.h"
#include "present/chart_scale.h"
#include "present/finder_chart.h"
#include "present/gnomonic_projection.h"
#include "present/svg_text.h"
#include "search/proper_motion.h"
#include "tests/support/random_draws.h"

namespace {

constexpr double kRad = 3.14159265358979323846 / 180;

// The textbook standard coordinates, with the platform's trigonometry.
PlanePoint textbookGnomonic(double raDeg, double decDeg, double ra0Deg, double dec0Deg) {
    const double a = raDeg * kRad, d = decDeg * kRad, a0 = ra0Deg * kRad, d0 = dec0Deg * kRad;
    const double cosC = std::sin(d) * std::sin(d0) + std::cos(d) * std::cos(d0) * std::cos(a - a0);
    return {std::cos(d) * std::sin(a - a0) / cosC,
            (std::sin(d) * std::cos(d0) - std::cos(d) * std::sin(d0) * std::cos(a - a0)) / cosC};
}

TEST(GnomonicProjection, AgreesWithTheTextbookFormulaAtThePolesAcrossRaZeroAndInSmallFields) {
    struct Case {
        const char* what;
        double ra0, dec0, ra, dec;
    };
    const Case cases[] = {
        {"north pole, star on the centre's meridian", 0, 90, 0, 86},
        {"north pole, star at RA 90", 0, 90, 90, 87.5},
        {"north pole, centre RA 123", 123, 90, 300, 88},
        {"south pole", 45, -90, 200, -85.5},
        {"RA wrap, star just past 0", 359.9, 10, 0.2, 10.1},
        {"RA wrap, centre at 360", 360, -30, 359.5, -29.5},
        {"RA wrap, centre at 0", 0, 0, 357, 2},
        {"0.01 degree field", 56.75, 24.12, 56.7545, 24.1275},
        {"5 degree field", 167.5, -60, 175, -62},
        {"field near the pole", 3.14142312, -88.36287286, 100, -89.9},
    };
    for (const Case& c : cases) {
        const std::optional<PlanePoint> got = projectOnPlane(makeTangentPlane(c.ra0, c.dec0), skyVectorOf(c.ra, c.dec));
        const PlanePoint want = textbookGnomonic(c.ra, c.dec, c.ra0, c.dec0);
        ASSERT_TRUE(got.has_value()) << c.what;
        EXPECT_NEAR(got->east, want.east, 1e-14) << c.what;
        EXPECT_NEAR(got->north, want.north, 1e-14) << c.what;
    }
}

TEST(GnomonicProjection, EastIsIncreasingRaAndNorthIsIncreasingDec) {
    const TangentPlane plane = makeTangentPlane(10, 40);
    EXPECT_GT(projectOnPlane(plane, skyVectorOf(10.5, 40))->east, 0);
    EXPECT_LT(projectOnPlane(plane, skyVectorOf(9.5, 40))->east, 0);
    EXPECT_GT(projectOnPlane(plane, skyVectorOf(10, 40.5))->north, 0);
    // A point at angle a from the centre lies tan(a) from it.
    const PlanePoint north = *projectOnPlane(plane, skyVectorOf(10, 45));
    EXPECT_NEAR(north.north, std::tan(5 * kRad), 1e-15);
    EXPECT_NEAR(north.east, 0, 1e-16);
    // The far half of the sky has no place on the plane.
    EXPECT_FALSE(projectOnPlane(plane, skyVectorOf(190, -40)).has_value());
    EXPECT_FALSE(projectOnPlane(plane, skyVectorOf(120, 0)).has_value());
}

StarRecord star(double raDeg, double decDeg, float pmRa, float pmDec) {
    StarRecord r{};
    r.raE8 = std::llround(raDeg * 1e8);
    r.decE8 = std::llround(decDeg * 1e8);
    r.pmRa = pmRa;
    r.pmDec = pmDec;
    return r;
}

// Where the chart draws a star `years` after J2000: the shared propagation, then the direction
// of the position it gives.
SkyVector starDirectionAtEpoch(const StarRecord& s, double years) {
    const SkyPosition at = positionAtEpoch(static_cast<double>(s.raE8) * 1e-8, static_cast<double>(s.decE8) * 1e-8,
                                           s.pmRa, s.pmDec, years);
    return skyVectorOf(at.raDeg, at.decDeg);
}

double angleBetween(const SkyVector& a, const SkyVector& b) {
    const double cx = a.y * b.z - a.z * b.y, cy = a.z * b.x - a.x * b.z, cz = a.x * b.y - a.y * b.x;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), a.x * b.x + a.y * b.y + a.z * b.z);
}

TEST(ChartEpoch, AStarWithoutProperMotionStaysWhereTheCatalogueHasIt) {
    const StarRecord still = star(56.75, 24.12, absentValue(), absentValue());
    const SkyVector at = skyVectorOf(56.75, 24.12);
    for (double years : {-1000.0, 25.5, 1000.0}) {
        const SkyVector moved = starDirectionAtEpoch(still, years);
        EXPECT_EQ(std::memcmp(&moved, &at, sizeof at), 0) << years;
    }
}

TEST(ChartEpoch, AMovingStarTravelsAlongItsGreatCircle) {
    struct Case {
        const char* what;
        double ra, dec;
        float pmRa, pmDec;
        double years;
    };
    const Case cases[] = {
        {"eastwards on the equator", 10, 0, 1000, 0, 100},
        {"northwards at mid declination", 200, -35, 0, 5000, 500},
        {"fast and diagonal, backwards in time", 300, 60, -8000, 3000, -1000},
        {"across the north pole", 45, 89.99, 0, 1000, 1000},
    };
    for (const Case& c : cases) {
        const StarRecord s = star(c.ra, c.dec, c.pmRa, c.pmDec);
        const SkyVector from = skyVectorOf(c.ra, c.dec);
        const SkyVector to = starDirectionAtEpoch(s, c.years);
        // Straight motion seen from far away: the angle covered is atan(mu t).
        const double mu = std::hypot(static_cast<double>(c.pmRa), static_cast<double>(c.pmDec)) * kRad / 3.6e6;
        EXPECT_NEAR(angleBetween(from, to), std::atan(mu * std::fabs(c.years)), 1e-12) << c.what;
        EXPECT_NEAR(std::hypot(to.x, to.y, to.z), 1.0, 1e-15) << c.what;
        // Along the proper motion: on the plane touching the old position, the new one lies at
        // the velocity times the years, east and north.
        const PlanePoint seen = *projectOnPlane(makeTangentPlane(c.ra, c.dec), to);
        const double masToRad = kRad / 3.6e6;
        EXPECT_NEAR(seen.east, c.pmRa * masToRad * c.years, 1e-15) << c.what;
        EXPECT_NEAR(seen.north, c.pmDec * masToRad * c.years, 1e-15) << c.what;
    }
    // Over the pole: 0.2778° of travel from 0.01° short of it ends 0.2678° beyond, on RA 225.
    const SkyVector over = starDirectionAtEpoch(star(45, 89.99, 0, 1000), 1000);
    EXPECT_NEAR(std::asin(over.z) / kRad, 90 - (std::atan(1e6 / 3.6e6 * kRad) / kRad - 0.01), 1e-9);
    EXPECT_NEAR(std::atan2(over.y, over.x) / kRad, -135, 1e-9);
}

TEST(ChartScale, TheBarHasTheLongestRoundLengthThatFits) {
    struct Case {
        double radiusDeg;
        const char* text;
    };
    // The chart's circle is 360 units across its radius, the bar at most 130 long.
    const Case cases[] = {{0.01, "0.2\u2032"}, {0.1, "2\u2032"}, {0.35, "5\u2032"}, {0.5, "10\u2032"},
                          {1, "20\u2032"}, {2, "30\u2032"}, {3, "1\u00B0"}, {5, "1\u00B0"}};
    const double rounds[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 20, 30, 60, 120, 300};
    for (const Case& c : cases) {
        const double unitsPerRadian = 360 / std::tan(c.radiusDeg * kRad);
        const ScaleBar bar = chooseScaleBar(unitsPerRadian, 130);
        EXPECT_EQ(bar.text, c.text) << c.radiusDeg;
        EXPECT_LE(bar.lengthUnits, 130) << c.radiusDeg;
        // The next round length would not fit.
        const double arcmin = bar.lengthUnits / (unitsPerRadian * kRad / 60);
        for (double r : rounds)
            if (r > arcmin * (1 + 1e-12)) {
                EXPECT_GT(r * unitsPerRadian * kRad / 60, 130) << c.radiusDeg;
                break;
            }
    }
    // A chart too small for even the shortest bar still gets the shortest.
    EXPECT_EQ(chooseScaleBar(1e9, 1).text, "0.1\u2032");
}

TEST(ChartScale, BrighterStarsGetBiggerDiscsAndTheLegendSpansTheScale) {
    struct Case {
        const char* what;
        std::vector<double> magnitudes;
    };
    // A crowded field: 20,000 stars, most of them between 10 and 12.
    std::vector<double> crowd;
    for (int i = 0; i < 20000; ++i) crowd.push_back(i % 50 == 0 ? 6.5 + i % 7 : 10 + (i % 200) / 100.0);
    const Case cases[] = {
        {"a few stars", {9.2, 12.4, 11.0, 10.3}},
        {"near-equal stars", {10.0, 10.5, 10.2}},
        {"a crowded field", crowd},
        {"no magnitudes", {NAN, NAN}},
        {"no stars", {}},
    };
    for (const Case& c : cases) {
        const MagnitudeScale scale = magnitudeScaleFor(c.magnitudes, 360);
        EXPECT_LT(scale.smallestRadius, scale.largestRadius) << c.what;
        double previous = 1e9;
        for (double m = scale.brightLimit - 2; m <= scale.faintLimit + 1; m += 0.25) {
            EXPECT_LE(discRadius(scale, m), previous) << c.what << " at " << m;
            previous = discRadius(scale, m);
        }
        EXPECT_LT(discRadius(scale, scale.faintLimit - 1), discRadius(scale, scale.brightLimit + 1)) << c.what;
        EXPECT_EQ(discRadius(scale, NAN), scale.smallestRadius) << c.what;
        // The discs cover at most a tenth of the circle, or the faint limit could move no further.
        double area = 0, faintest = -1e9;
        for (double m : c.magnitudes) {
            area += discRadius(scale, m) * discRadius(scale, m);
            if (m > faintest) faintest = m;
        }
        EXPECT_LE(area / (360.0 * 360.0), 0.10) << c.what;
        EXPECT_EQ(scale.fainterStars, faintest > scale.faintLimit) << c.what;
        const std::vector<int> legend = legendMagnitudes(scale);
        ASSERT_FALSE(legend.empty()) << c.what;
        EXPECT_GE(legend.front(), scale.brightLimit) << c.what;
        EXPECT_EQ(legend.back(), scale.faintLimit) << c.what;
        EXPECT_LE(legend.size(), 8u) << c.what;
    }
    // In the crowd, the bulk at 10 to 12 gets small points and the bright few stand out.
    const MagnitudeScale crowded = magnitudeScaleFor(crowd, 360);
    EXPECT_LT(discRadius(crowded, 11), 1.2);
    EXPECT_GT(discRadius(crowded, 7), 3 * discRadius(crowded, 11));
    EXPECT_LT(crowded.smallestRadius, magnitudeScaleFor({9.2, 12.4}, 360).smallestRadius);
}

TEST(ChartScale, WildMagnitudesNeitherSpinNorOverflow) {
    // 1e9 in a crowded field once stepped the faint limit down one magnitude at a time; 3e38
    // overflowed the conversion to a whole magnitude.
    std::vector<double> crowd;
    for (int i = 0; i < 20000; ++i) crowd.push_back(10 + (i % 200) / 100.0);
    const struct {
        const char* what;
        std::vector<double> extra;
    } cases[] = {{"VT 1e9", {1e9}}, {"VT 3e38", {3e38}}, {"VT -3e38", {-3e38}}, {"infinities", {INFINITY, -INFINITY}}};
    for (const auto& c : cases) {
        for (bool crowded : {true, false}) {
            std::vector<double> magnitudes = crowded ? crowd : std::vector<double>{};
            magnitudes.insert(magnitudes.end(), c.extra.begin(), c.extra.end());
            const MagnitudeScale scale = magnitudeScaleFor(magnitudes, 360);
            EXPECT_LE(scale.faintLimit, kFaintestMagnitude) << c.what;
            EXPECT_GE(scale.brightLimit, kBrightestMagnitude - 10) << c.what;
            EXPECT_GE(scale.faintLimit - scale.brightLimit, 6) << c.what;
            for (double m : c.extra) EXPECT_TRUE(std::isfinite(discRadius(scale, m))) << c.what;
        }
    }
}

TEST(FinderChart, StarsWithWildValuesGetTheSmallestDiscNoLabelAndTheirOwnNumbers) {
    auto star = [](double raDeg, float vt, int32_t hip) {
        StarRecord r{};
        r.raE8 = static_cast<int64_t>(raDeg * 1e8);
        r.decE8 = 10'00000000;
        r.bt = r.pmRa = r.pmDec = absentValue();
        r.vt = vt;
        std::memcpy(r.tyc, "0001 00001 1", 12);
        r.hip = hip;
        return r;
    };
    const StarRecord records[] = {star(10.0, 8.04f, 0), star(10.1, 1e9f, 0), star(10.2, 3e38f, -5),
                                  star(9.9, -3e38f, 0)};
    MatchList cone;
    cone.entries = {{0, 0.0}, {1, 5.9}, {2, 11.8}, {3, 5.9}};
    std::string svg;
    FinderChartRequest request;
    request.raDeg = request.decDeg = 10;
    request.radiusDeg = 0.5;
    ASSERT_TRUE(writeFinderChart(Catalog{nullptr, records}, cone, request, [&svg](std::string_view piece) {
        svg += piece;
        return true;
    }));
    ASSERT_TRUE(svg.ends_with("</svg>\n"));
    // The one star of a magnitude a star can have carries the one label.
    const size_t labels = svg.find("<g id=\"labels\"");
    ASSERT_NE(labels, std::string::npos);
    const std::string labelGroup = svg.substr(labels, svg.find("</g>", labels) - labels);
    size_t texts = 0;
    for (size_t at = labelGroup.find("<text"); at != std::string::npos; at = labelGroup.find("<text", at + 1)) ++texts;
    EXPECT_EQ(texts, 1u);
    EXPECT_NE(labelGroup.find(">80</text>"), std::string::npos) << labelGroup;
    // The HIP number keeps its sign in the tooltip.
    EXPECT_NE(svg.find("TYC 1-1-1, HIP -5, VT "), std::string::npos);
    EXPECT_EQ(svg.find("4294967291"), std::string::npos);
}

TEST(ChartScale, TenMagnitudesAboveTheFaintLimitIsExactlyTheLargestDisc) {
    // Any pair of disc sizes the charts use; smallest + (largest - smallest) rounds to a
    // neighbour of largest for some of them.
    RandomDraws draws{11};
    for (int i = 0; i < 100000; ++i) {
        const int faint = static_cast<int>(draws.integerBetween(4, 30));
        const MagnitudeScale scale{faint, faint - 10, draws.between(0.6, 1.6), draws.between(5.5, 9.0), false};
        ASSERT_EQ(discRadius(scale, faint - 10), scale.largestRadius) << scale.smallestRadius << " " << scale.largestRadius;
        ASSERT_EQ(discRadius(scale, faint - 12.5), scale.largestRadius);
        ASSERT_EQ(discRadius(scale, faint), scale.smallestRadius);
    }
}

// The chart of a small catalogue of stars at the given offsets from RA 10°, Dec 0 (in degrees,
// east and north) and magnitudes (VT), centred there with radius 0.5°.
std::string chartOf(const std::vector<std::array<double, 3>>& stars, int labelCount, double decDeg = 0) {
    std::vector<StarRecord> records;
    MatchList cone;
    for (const auto& [east, north, vt] : stars) {
        StarRecord r{};
        r.raE8 = static_cast<int64_t>(std::llround((10 + east) * 1e8));
        r.decE8 = static_cast<int64_t>(std::llround(north * 1e8));
        r.bt = r.pmRa = r.pmDec = absentValue();
        r.vt = static_cast<float>(vt);
        std::memcpy(r.tyc, "0001 00001 1", 12);
        cone.entries.push_back({static_cast<uint32_t>(records.size()), std::hypot(east, north) * 60});
        records.push_back(r);
    }
    FinderChartRequest request;
    request.raDeg = 10;
    request.decDeg = decDeg;
    request.radiusDeg = 0.5;
    request.labelCount = labelCount;
    std::string svg;
    writeFinderChart(Catalog{nullptr, records.data()}, cone, request, [&svg](std::string_view piece) {
        svg += piece;
        return true;
    });
    return svg;
}

// The number in the attribute name="..." of the element starting at `at`.
double attributeAt(const std::string& svg, size_t at, const std::string& name) {
    const size_t start = svg.find(" " + name + "=\"", at) + name.size() + 3;
    double value = 0;
    std::from_chars(svg.data() + start, svg.data() + svg.size(), value);
    return value;
}

TEST(FinderChart, NoLabelCoversADiscAtAnIntegerFaintLimit) {
    // A bright star hemmed in by eight stars exactly at the faint limit, one on each of the
    // label's nearest places. They are no fainter than the limit, so no point of a crowd: the
    // label must go further out rather than hide one.
    const double unit = 0.5 / 360;  // degrees per chart unit near the centre
    std::vector<std::array<double, 3>> stars = {{-100 * unit, -100 * unit, 6.0}};
    for (const auto& [dx, dy] : {std::pair{12, 0}, {-12, 0}, {0, -12}, {0, 12}, {12, -12}, {12, 12}, {-12, -12}, {-12, 12}})
        stars.push_back({(-100 - dx) * unit, (-100 - dy) * unit, 12.0});  // east is left, north up
    const std::string svg = chartOf(stars, 1);
    std::vector<StarDisc> discs;
    const size_t group = svg.find("<g id=\"stars\"");
    for (size_t at = svg.find("<circle", group); at < svg.find("</g>", group); at = svg.find("<circle", at + 1))
        discs.push_back({attributeAt(svg, at, "cx"), attributeAt(svg, at, "cy"), attributeAt(svg, at, "r")});
    ASSERT_EQ(discs.size(), stars.size());
    const size_t label = svg.find("<text", svg.find("<g id=\"labels\""));
    ASSERT_EQ(svg.substr(svg.find('>', label) + 1, 2), "60");
    const double left = attributeAt(svg, label, "x"), top = attributeAt(svg, label, "y") - 0.73 * 12;
    const ChartBox box{left, top, left + 2 * 0.64 * 12, top + 0.76 * 12};
    for (size_t i = 1; i < discs.size(); ++i) {
        const StarDisc& d = discs[i];
        const double dx = std::max({box.left - d.x, 0.0, d.x - box.right});
        const double dy = std::max({box.top - d.y, 0.0, d.y - box.bottom});
        EXPECT_GE(std::hypot(dx, dy), d.radius - 0.01) << "the label covers star " << i;
    }
}

TEST(FinderChart, ADeclinationJustSouthOfTheEquatorTitlesAsZero) {
    // -0.0001° is 0.36″, which rounds to no second at all: no minus sign before a zero.
    for (double dec : {-0.0001, 0.0001, 0.0}) {
        const std::string svg = chartOf({}, 10, dec);
        EXPECT_NE(svg.find("Dec +0° 00′ 00″"), std::string::npos) << dec;
    }
    EXPECT_NE(chartOf({}, 10, -0.0002).find("Dec −0° 00′ 01″"), std::string::npos);
}

TEST(SvgText, CoordinatesWithTwoDecimalsAgreeWithTheGeneralConversion) {
    RandomDraws draws{7};
    std::vector<double> values = {0, 0.004, -0.004, 0.5, -3.5, 399.995, 12.3449, 1e12, -2.5e13};
    for (int i = 0; i < 100000; ++i) values.push_back(draws.between(-50, 1000));
    for (double v : values) {
        std::string quick;
        appendHundredths(quick, v);
        char buffer[64];
        std::string general(buffer, std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2).ptr);
        if (general == "-0.00") general = "0.00";  // the quick one writes no sign on a zero
        // Only a value a rounding error from a half hundredth may come out one apart.
        const double fromHalf = std::fabs(v * 100 - std::trunc(v * 100) - (v < 0 ? -0.5 : 0.5));
        if (fromHalf > 1e-9 * std::fabs(v * 100)) {
            EXPECT_EQ(quick, general) << v;
        }
    }
}

bool insideBox(const ChartBox& inner, const ChartBox& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
}

TEST(ChartLabels, ACrowdedClusterGetsLabelsClearOfEachOtherAndOfTheMarks) {
    // 25 stars on a 5 x 5 grid 12 units apart, all labelled, with the centre mark in the middle.
    std::vector<StarDisc> discs;
    std::vector<LabelRequest> labels;
    for (int i = 0; i < 25; ++i) {
        discs.push_back({200 + 12.0 * (i % 5), 200 + 12.0 * (i / 5), 2.5});
        labels.push_back({static_cast<size_t>(i), 14, 8});
    }
    const ChartBox area{0, 0, 400, 400};
    const std::vector<ChartBox> keepClear = {{206, 206, 242, 242}};
    const std::vector<std::optional<ChartBox>> placed = placeLabels(discs, labels, area, keepClear, 0);
    ASSERT_EQ(placed.size(), labels.size());
    int count = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i]) continue;
        ++count;
        EXPECT_TRUE(insideBox(*placed[i], area)) << i;
        EXPECT_FALSE(boxesOverlap(*placed[i], keepClear[0])) << i;
        for (size_t j = 0; j < i; ++j)
            if (placed[j]) {
                EXPECT_FALSE(boxesOverlap(*placed[i], *placed[j])) << i << " and " << j;
            }
        const StarDisc& d = discs[labels[i].star];
        const double dx = std::max({placed[i]->left - d.x, 0.0, d.x - placed[i]->right});
        const double dy = std::max({placed[i]->top - d.y, 0.0, d.y - placed[i]->bottom});
        EXPECT_GE(std::hypot(dx, dy), d.radius) << "label " << i << " covers its own star";
        EXPECT_LE(std::hypot(dx, dy), d.radius + 21.5 + 1e-9) << "label " << i << " strays from its star";
    }
    // The outer ring of the grid always has room outside it.
    EXPECT_GE(count, 16);
}

TEST(ChartLabels, ALabelGoesWhereItHidesNoStarAndNowhereWithoutRoom) {
    // A star with a neighbour on its right: the label goes to the left.
    const std::vector<StarDisc> pair = {{100, 100, 3}, {112, 100, 3}};
    const std::vector<std::optional<ChartBox>> placed = placeLabels(pair, {{0, 14, 8}}, {0, 0, 200, 200}, {}, 0);
    ASSERT_TRUE(placed[0].has_value());
    EXPECT_LE(placed[0]->right, 100 - 3);
    EXPECT_NEAR((placed[0]->top + placed[0]->bottom) / 2, 100, 1e-9);
    // Only the strip to the right is free, and a faint point sits just right of the star: a
    // point of the crowd is hidden rather than the label moved out, any other star is not.
    const std::vector<StarDisc> withPoint = {{100, 100, 3}, {110, 100, 0.6}};
    const std::vector<ChartBox> onlyRight = {{0, 0, 100, 200}, {100, 0, 200, 92}, {100, 108, 200, 200}};
    const std::optional<ChartBox> overPoint = placeLabels(withPoint, {{0, 14, 8}}, {0, 0, 200, 200}, onlyRight, 0.6)[0];
    const std::optional<ChartBox> pastPoint = placeLabels(withPoint, {{0, 14, 8}}, {0, 0, 200, 200}, onlyRight, 0)[0];
    ASSERT_TRUE(overPoint && pastPoint);
    EXPECT_DOUBLE_EQ(overPoint->left, 104.5);
    EXPECT_GT(pastPoint->left, 110.6);
    // The target star under the centre cross still gets its label, beyond the cross.
    const std::vector<std::optional<ChartBox>> centred =
        placeLabels({{100, 100, 4}}, {{0, 21, 9}}, {0, 0, 200, 200}, {{82, 82, 118, 118}}, 0);
    ASSERT_TRUE(centred[0].has_value());
    EXPECT_FALSE(boxesOverlap(*centred[0], {82, 82, 118, 118}));
    // Hemmed in by the edge of the area and a mark on every other side: no label at all.
    const std::vector<std::optional<ChartBox>> none =
        placeLabels({{10, 10, 3}}, {{0, 14, 8}}, {0, 0, 40, 40}, {{0, 0, 40, 40}}, 0);
    EXPECT_FALSE(none[0].has_value());
    // The first of two labels competing for one free place gets it.
    const std::vector<std::optional<ChartBox>> two =
        placeLabels({{30, 20, 2}, {30, 20, 2}}, {{0, 14, 8}, {1, 14, 8}}, {0, 0, 60, 40}, {}, 0);
    EXPECT_TRUE(two[0].has_value());
}

}  // namespace
