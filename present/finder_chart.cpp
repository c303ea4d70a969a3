// The finder chart: the cone's stars on the gnomonic projection, their labels, the marks and
// scales around them, written as SVG 1.1 with presentation attributes only.
#include "present/finder_chart.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "catalog/cell_geometry.h"
#include "present/chart_labels.h"
#include "present/chart_scale.h"
#include "present/gnomonic_projection.h"
#include "present/svg_text.h"
#include "present/value_format.h"
#include "present/xml_text.h"
#include "search/haversine.h"
#include "search/proper_motion.h"
#include "search/sky_trig.h"
#include "search/supplement_join.h"

namespace {

struct Palette {
    const char* background;
    const char* ink;        // stars, texts, marks
    const char* secondary;  // the search circle and the frame
    const char* halo;       // behind labels, so they read over lines and discs
};
// Black on white prints on any printer; the dark one keeps the eyes adapted to the night.
constexpr Palette kPrintPalette{"#ffffff", "#000000", "#808080", "#ffffff"};
constexpr Palette kDarkPalette{"#000000", "#b00000", "#701010", "#000000"};

// The layout, in SVG units: the title above, the square map with the search circle inside
// it, the legend and the credit below.
constexpr double kMapLeft = 20, kMapTop = 70, kMapSize = 760;
constexpr double kCentreX = kMapLeft + kMapSize / 2, kCentreY = kMapTop + kMapSize / 2;
constexpr double kCircleRadius = 360;
constexpr double kMapBottom = kMapTop + kMapSize;
constexpr double kRight = kMapLeft + kMapSize;

// The centre cross: four arms from kCrossGap to kCrossArm, leaving the target star visible.
constexpr double kCrossGap = 6, kCrossArm = 18;

// Labels: digits of DejaVu Sans (the usual fallback) are 0.64 em wide and 0.73 em high; the
// boxes are measured on that, with a little room.
constexpr double kLabelFontSize = 12;
constexpr double kLabelCharWidth = 0.64 * kLabelFontSize;
constexpr double kLabelHeight = 0.76 * kLabelFontSize;

// The compass sits in the top left corner of the map and the scale bar in the bottom left,
// both outside the search circle.
constexpr double kCompassX = 80, kCompassY = 132, kArrowLength = 38;
constexpr double kScaleBarX = 34, kScaleBarY = kMapBottom - 22, kScaleBarMax = 130;

// Discs this big or bigger get a ring of the background colour this wide.
constexpr double kRingedRadius = 2.5, kRingWidth = 1.0;
// A supplement star's ring of ink, this far outside its disc, on a clear ring of the background.
constexpr double kSupplementRingGap = 2.0, kSupplementRingWidth = 1.2;

constexpr char kFontFamily[] = "DejaVu Sans, Verdana, Arial, Helvetica, sans-serif";
constexpr char kDegree[] = "\u00B0";
constexpr char kMinus[] = "\u2212";

// One star as drawn.
struct ChartStar {
    StarRecord record;
    double separationArcmin;
    double magnitude;  // VT, else BT, else (a supplement star's) Hp; NaN when none, or when it
                       // is none a star can have
    double x, y, radius;
    bool shown;  // false only for a star that left the projectable half of the sky
    bool supplement;  // a star of Tycho-2 Supplement 1
    float hpMag;      // its Hp, NaN when it has none
};

void attribute(std::string& s, std::string_view name, double value) {
    s += ' ';
    s += name;
    s += "=\"";
    appendHundredths(s, value);
    s += '"';
}

void attribute(std::string& s, std::string_view name, std::string_view value) {
    s += ' ';
    s += name;
    s += "=\"";
    appendXmlEscaped(s, value);
    s += '"';
}

void line(std::string& s, double x1, double y1, double x2, double y2) {
    s += "<line";
    attribute(s, "x1", x1);
    attribute(s, "y1", y1);
    attribute(s, "x2", x2);
    attribute(s, "y2", y2);
    s += "/>\n";
}

// <text> at (x, y) with optional extra attributes already written as ' name="value"'.
void text(std::string& s, double x, double y, std::string_view extra, std::string_view content) {
    s += "<text";
    attribute(s, "x", x);
    attribute(s, "y", y);
    s += extra;
    s += '>';
    appendXmlEscaped(s, content);
    s += "</text>\n";
}

// "+24.12°" / "−88.36°": the value as given, with a sign that reads as one.
std::string signedDegrees(double value) {
    std::string s = value < 0 ? kMinus : "+";
    appendShortest(s, std::fabs(value));
    s += kDegree;
    return s;
}

std::string twoDigits(long long value) {
    std::string s = value < 10 ? "0" : "";
    appendInteger(s, value);
    return s;
}

// "3h 47m 00.0s", to the tenth of a second of time.
std::string sexagesimalRa(double raDeg) {
    long long tenths = std::llround(raDeg * 2400) % 864000;  // 1° = 240 s of time
    std::string s;
    appendInteger(s, tenths / 36000);
    s += "h " + twoDigits(tenths / 600 % 60) + "m " + twoDigits(tenths / 10 % 60) + ".";
    appendInteger(s, tenths % 10);
    return s + "s";
}

// "+24° 07′ 12″", to the second of arc.
std::string sexagesimalDec(double decDeg) {
    const long long seconds = std::llround(std::fabs(decDeg) * 3600);
    std::string s = decDeg < 0 && seconds != 0 ? kMinus : "+";
    appendInteger(s, seconds / 3600);
    s += kDegree;
    s += " " + twoDigits(seconds / 60 % 60) + "\u2032 " + twoDigits(seconds % 60) + "\u2033";
    return s;
}

// The radius as given, and in arcminutes below a degree: "0.35° (21′)".
std::string radiusText(double radiusDeg) {
    std::string s;
    appendShortest(s, radiusDeg);
    s += kDegree;
    if (radiusDeg < 1) {
        s += " (";
        appendShortest(s, std::round(radiusDeg * 600) / 10);
        s += "\u2032)";
    }
    return s;
}

// The tooltip: the identifier as the results table shows it, HIP, magnitudes, separation, each
// as the exported table writes it. Digits, letters and punctuation only (an em dash for an
// identifier that does not read as three numbers), so it needs no escaping.
void appendTooltip(std::string& text, const ChartStar& star) {
    const StarRecord& record = star.record;
    appendExportValue(text, record, ResultColumn::Tyc);
    if (record.hip != 0) {
        text += ", HIP ";
        appendExportValue(text, record, ResultColumn::Hip);
    }
    if (record.bt == record.bt) {
        text += ", BT ";
        appendExportValue(text, record, ResultColumn::Bt);
    }
    if (record.vt == record.vt) {
        text += ", VT ";
        appendExportValue(text, record, ResultColumn::Vt);
    }
    if (star.supplement) {
        if (star.hpMag == star.hpMag) {
            text += ", Hp ";
            appendExportNumber(text, star.hpMag, columnFacts(ResultColumn::HpMag).exportDecimals);
        }
        text += ", Supplement 1";
    }
    text += ", ";
    appendExportNumber(text, star.separationArcmin, columnFacts(ResultColumn::Separation).exportDecimals);
    text += "\u2032 from the centre";
}

// The label of a star: its magnitude times ten, as finder charts print it (a decimal point
// could be taken for a star). Rounded from the three decimals the table shows, halves up, so
// 10.150 is 102 although its binary32 lies a hair below.
std::string labelText(double magnitude) {
    // Stars are labelled only with a magnitude of the catalogues' range; the clamp keeps the
    // conversion to an integer defined whatever comes.
    magnitude = std::clamp(magnitude, kBrightestMagnitude, kFaintestMagnitude);
    const long long thousandths = std::llround(magnitude * 1000) + 50;
    const long long tenths = thousandths / 100 - (thousandths % 100 < 0 ? 1 : 0);
    std::string s;
    appendInteger(s, tenths);
    return s;
}

// Chart units per unit of the tangent plane: the search circle's radius over the tangent of the
// search radius.
double unitsPerTangentOf(const FinderChartRequest& request) {
    const double radius = request.radiusDeg * kDegToRad;
    return kCircleRadius * skyCos(radius) / skySin(radius);
}

std::vector<ChartStar> placeStars(const Catalog& catalog, const MatchList& cone, const ChartSupplement& supplement,
                                  const FinderChartRequest& request, double unitsPerTangent) {
    const TangentPlane plane = makeTangentPlane(request.raDeg, request.decDeg);
    const MatchList none;
    const bool withSupplement = supplement.supplement != nullptr && supplement.cone != nullptr;
    const std::vector<SourcedMatch> joined = joinNearestFirst(cone, withSupplement ? *supplement.cone : none);
    std::vector<ChartStar> stars;
    stars.reserve(joined.size());
    for (const SourcedMatch& sourced : joined) {
        const Match& match = sourced.match;
        const bool fromSupplement = sourced.source == StarSource::Supplement;
        const StarRecord record =
            readRecord((fromSupplement ? supplement.supplement->stars.records : catalog.records) + match.record);
        const float hp = fromSupplement ? supplementHpOf(*supplement.supplement, match.record) : absentValue();
        SkyPosition position{raDeg(record), decDeg(record)};
        if (request.epochYear)
            position = positionAtEpoch(position.raDeg, position.decDeg, record.pmRa, record.pmDec,
                                       yearsSinceJ2000(*request.epochYear));
        const SkyVector direction = skyVectorOf(position.raDeg, position.decDeg);
        const std::optional<PlanePoint> point = projectOnPlane(plane, direction);
        // A magnitude no star can have (a damaged catalogue) is drawn as none: the smallest
        // disc and no label. The tooltip still gives the value as stored.
        double magnitude = supplementMagnitudeKey(record, hp);
        if (!(magnitude >= kBrightestMagnitude && magnitude <= kFaintestMagnitude)) magnitude = NAN;
        ChartStar star{record, match.separation, magnitude, 0, 0, 0, point.has_value(), fromSupplement, hp};
        if (point) {
            // East is to the left and north up; SVG's y grows downwards.
            star.x = kCentreX - point->east * unitsPerTangent;
            star.y = kCentreY - point->north * unitsPerTangent;
        }
        stars.push_back(star);
    }
    return stars;
}

// The stars that get a label: the brightest first, at equal magnitudes a supplement star
// before a main one, then the cone's order.
std::vector<size_t> brightestStars(const std::vector<ChartStar>& stars, int count) {
    std::vector<size_t> order;
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i].shown && !std::isnan(stars[i].magnitude)) order.push_back(i);
    const size_t kept = std::min(order.size(), static_cast<size_t>(std::max(count, 0)));
    std::partial_sort(order.begin(), order.begin() + kept, order.end(), [&stars](size_t a, size_t b) {
        if (stars[a].magnitude != stars[b].magnitude) return stars[a].magnitude < stars[b].magnitude;
        if (stars[a].supplement != stars[b].supplement) return stars[a].supplement;
        return a < b;
    });
    order.resize(kept);
    return order;
}

void drawHeader(std::string& s, const FinderChartRequest& request, size_t starCount) {
    s += "<g id=\"title\">\n";
    text(s, kMapLeft, 32, " font-size=\"20\" font-weight=\"bold\"",
         "RA " + sexagesimalRa(request.raDeg) + ", Dec " + sexagesimalDec(request.decDeg));
    std::string second = "RA ";
    appendShortest(second, request.raDeg);
    second += kDegree;
    second += ", Dec " + signedDegrees(request.decDeg) + ", radius " + radiusText(request.radiusDeg) + " \u00B7 ";
    appendInteger(second, static_cast<long long>(starCount));
    second += starCount == 1 ? " star" : " stars";
    if (request.epochYear) {
        second += " \u00B7 stars at epoch ";
        appendShortest(second, *request.epochYear);
    } else {
        second += " \u00B7 positions J2000";
    }
    text(s, kMapLeft, 56, " font-size=\"14\"", second);
    s += "</g>\n";
}

void drawMarks(std::string& s, const Palette& palette, const ScaleBar& bar) {
    // The map's frame and the search circle.
    s += "<g id=\"field\" fill=\"none\"";
    attribute(s, "stroke", palette.secondary);
    s += ">\n<rect";
    attribute(s, "x", kMapLeft);
    attribute(s, "y", kMapTop);
    attribute(s, "width", kMapSize);
    attribute(s, "height", kMapSize);
    s += "/>\n<circle id=\"search-circle\" stroke-dasharray=\"6,4\"";
    attribute(s, "cx", kCentreX);
    attribute(s, "cy", kCentreY);
    attribute(s, "r", kCircleRadius);
    s += "/>\n</g>\n";


    // North and east at the centre of the field: straight up and straight left on this projection.
    s += "<g id=\"compass\" stroke-width=\"1.5\" font-size=\"14\" font-weight=\"bold\" text-anchor=\"middle\"";
    attribute(s, "stroke", palette.ink);
    attribute(s, "fill", palette.ink);
    s += ">\n";
    line(s, kCompassX, kCompassY, kCompassX, kCompassY - kArrowLength);
    line(s, kCompassX, kCompassY, kCompassX - kArrowLength, kCompassY);
    auto arrowHead = [&s](double tipX, double tipY, double backX, double backY, double sideX, double sideY) {
        s += "<polygon points=\"";
        appendHundredths(s, tipX);
        s += ',';
        appendHundredths(s, tipY);
        s += ' ';
        appendHundredths(s, backX + sideX);
        s += ',';
        appendHundredths(s, backY + sideY);
        s += ' ';
        appendHundredths(s, backX - sideX);
        s += ',';
        appendHundredths(s, backY - sideY);
        s += "\"/>\n";
    };
    arrowHead(kCompassX, kCompassY - kArrowLength, kCompassX, kCompassY - kArrowLength + 8, 4, 0);
    arrowHead(kCompassX - kArrowLength, kCompassY, kCompassX - kArrowLength + 8, kCompassY, 0, 4);
    text(s, kCompassX, kCompassY - kArrowLength - 6, " stroke=\"none\"", "N");
    text(s, kCompassX - kArrowLength - 10, kCompassY + 5, " stroke=\"none\"", "E");
    s += "</g>\n";

    s += "<g id=\"scale-bar\" stroke-width=\"2\" font-size=\"13\" text-anchor=\"middle\"";
    attribute(s, "stroke", palette.ink);
    attribute(s, "fill", palette.ink);
    s += ">\n";
    line(s, kScaleBarX, kScaleBarY, kScaleBarX + bar.lengthUnits, kScaleBarY);
    line(s, kScaleBarX, kScaleBarY - 5, kScaleBarX, kScaleBarY + 5);
    line(s, kScaleBarX + bar.lengthUnits, kScaleBarY - 5, kScaleBarX + bar.lengthUnits, kScaleBarY + 5);
    text(s, kScaleBarX + bar.lengthUnits / 2, kScaleBarY - 8, " stroke=\"none\"", bar.text);
    s += "</g>\n";
}

// The cross at the centre, over the stars: each arm on a wider stroke of the background
// colour, so that it reads in a crowded field.
void drawCentreMark(std::string& s, const Palette& palette) {
    const double arms[4][4] = {{kCentreX - kCrossArm, kCentreY, kCentreX - kCrossGap, kCentreY},
                               {kCentreX + kCrossGap, kCentreY, kCentreX + kCrossArm, kCentreY},
                               {kCentreX, kCentreY - kCrossArm, kCentreX, kCentreY - kCrossGap},
                               {kCentreX, kCentreY + kCrossGap, kCentreX, kCentreY + kCrossArm}};
    s += "<g id=\"centre-mark-halo\" stroke-width=\"4.5\"";
    attribute(s, "stroke", palette.halo);
    s += ">\n";
    for (const auto& a : arms) line(s, a[0], a[1], a[2], a[3]);
    s += "</g>\n<g id=\"centre-mark\" stroke-width=\"2\"";
    attribute(s, "stroke", palette.ink);
    s += ">\n";
    for (const auto& a : arms) line(s, a[0], a[1], a[2], a[3]);
    s += "</g>\n";
}

// The chart's text on its way out: gathered until a piece is big enough, then given to the sink.
struct ChartOutput {
    static constexpr size_t kPieceBytes = 1 << 16;
    const ChartSink& sink;
    std::string text;
    bool refused = false;

    void pass(bool last = false) {
        if (!last && text.size() < kPieceBytes) return;
        if (!refused && !text.empty()) refused = !sink(text);
        text.clear();
    }
};

// How far a star's clear ring of the background reaches: past the supplement's ring of ink.
double clearRadius(const ChartStar& star) {
    if (star.supplement) return star.radius + kSupplementRingGap + kSupplementRingWidth + kRingWidth;
    return star.radius + kRingWidth;
}

void drawStars(ChartOutput& out, const std::vector<ChartStar>& stars, const Palette& palette) {
    std::string& s = out.text;
    // Discs of some size stand on a slightly larger disc of the background colour, drawn
    // before all the stars: a bright star keeps a thin clear ring against the faint ones
    // around it, and no ring ever covers another star's disc.
    s += "<g id=\"star-rings\"";
    attribute(s, "fill", palette.background);
    s += ">\n";
    for (const ChartStar& star : stars) {
        if (!star.shown || (star.radius < kRingedRadius && !star.supplement)) continue;
        s += "<circle";
        attribute(s, "cx", star.x);
        attribute(s, "cy", star.y);
        attribute(s, "r", clearRadius(star));
        s += "/>\n";
        out.pass();
    }
    s += "</g>\n<g id=\"stars\"";
    attribute(s, "fill", palette.ink);
    s += ">\n";
    for (const ChartStar& star : stars) {
        if (!star.shown) continue;
        s += "<circle";
        attribute(s, "cx", star.x);
        attribute(s, "cy", star.y);
        attribute(s, "r", star.radius);
        s += "><title>";
        appendTooltip(s, star);
        s += "</title></circle>\n";
        out.pass();
    }
    s += "</g>\n";
    // The supplement's stars stand apart by a ring of ink around the disc.
    if (std::none_of(stars.begin(), stars.end(), [](const ChartStar& star) { return star.shown && star.supplement; }))
        return;
    s += "<g id=\"supplement-rings\" fill=\"none\"";
    attribute(s, "stroke", palette.ink);
    attribute(s, "stroke-width", kSupplementRingWidth);
    s += ">\n";
    for (const ChartStar& star : stars) {
        if (!star.shown || !star.supplement) continue;
        s += "<circle";
        attribute(s, "cx", star.x);
        attribute(s, "cy", star.y);
        attribute(s, "r", star.radius + kSupplementRingGap + kSupplementRingWidth / 2);
        s += "/>\n";
        out.pass();
    }
    s += "</g>\n";
}

void drawLabels(std::string& s, const std::vector<ChartStar>& stars, const std::vector<size_t>& labelled,
                const std::vector<std::optional<ChartBox>>& boxes, const Palette& palette) {
    // Each label twice: a wide stroke of the background colour first, then the text itself.
    for (int pass = 0; pass < 2; ++pass) {
        s += pass == 0 ? "<g id=\"label-halos\" stroke-width=\"3\" stroke-linejoin=\"round\"" : "<g id=\"labels\"";
        attribute(s, "font-size", kLabelFontSize);
        if (pass == 0) attribute(s, "stroke", palette.halo);
        attribute(s, "fill", pass == 0 ? palette.halo : palette.ink);
        s += ">\n";
        for (size_t i = 0; i < labelled.size(); ++i) {
            if (!boxes[i]) continue;
            text(s, boxes[i]->left, boxes[i]->top + 0.73 * kLabelFontSize, "", labelText(stars[labelled[i]].magnitude));
        }
        s += "</g>\n";
    }
}

void drawLegend(std::string& s, const MagnitudeScale& scale, const Palette& palette, bool anyLabel,
                bool anySupplement) {
    constexpr double kDiscY = kMapBottom + 28;
    s += "<g id=\"legend\" font-size=\"13\"";
    attribute(s, "fill", palette.ink);
    s += ">\n";
    text(s, kMapLeft, kDiscY + 5, "", "Magnitude");
    const double spacing = std::max(2 * scale.largestRadius + 8, 28.0);
    double x = kMapLeft + 88 + scale.largestRadius;
    for (int magnitude : legendMagnitudes(scale)) {
        s += "<circle";
        attribute(s, "cx", x);
        attribute(s, "cy", kDiscY);
        attribute(s, "r", discRadius(scale, magnitude));
        s += "/>\n";
        // The faintest disc also stands for every star fainter still.
        std::string number = scale.fainterStars && magnitude == scale.faintLimit ? "\u2265" : "";
        if (magnitude < 0) number += kMinus;
        appendInteger(number, magnitude < 0 ? -magnitude : magnitude);
        text(s, x, kDiscY + scale.largestRadius + 16, " text-anchor=\"middle\" font-size=\"12\"", number);
        x += spacing;
    }
    if (anyLabel) text(s, kRight, kDiscY + 5, " text-anchor=\"end\"", "Labels: magnitude \u00D7 10 (85 = 8.5)");
    text(s, kRight, kDiscY + 26, " text-anchor=\"end\"",
         anySupplement ? "Magnitudes VT, else BT, else Hp \u00B7 north up, east left"
                       : "Magnitudes VT, else BT \u00B7 north up, east left");
    if (anySupplement) {
        // A small ringed disc, as the map draws a supplement star, and what the ring means.
        constexpr double kKeyY = static_cast<double>(kChartHeight) - 16, kKeyRadius = 3;
        s += "<g id=\"supplement-key\">\n<circle";
        attribute(s, "cx", kMapLeft + 8);
        attribute(s, "cy", kKeyY);
        attribute(s, "r", kKeyRadius);
        s += "/>\n<circle fill=\"none\"";
        attribute(s, "stroke", palette.ink);
        attribute(s, "stroke-width", kSupplementRingWidth);
        attribute(s, "cx", kMapLeft + 8);
        attribute(s, "cy", kKeyY);
        attribute(s, "r", kKeyRadius + kSupplementRingGap + kSupplementRingWidth / 2);
        s += "/>\n";
        text(s, kMapLeft + 20, kKeyY + 4, "", "Ringed: Tycho-2 Supplement 1");
        s += "</g>\n";
    }
    s += "</g>\n";
}

void drawCredit(std::string& s, std::string_view credit, const Palette& palette) {
    s += "<text id=\"credit\" font-size=\"12\" text-anchor=\"end\"";
    attribute(s, "x", kRight);
    attribute(s, "y", static_cast<double>(kChartHeight) - 12);
    attribute(s, "fill", palette.ink);
    s += '>';
    appendXmlEscaped(s, credit);
    s += "</text>\n";
}

}  // namespace

bool writeFinderChart(const Catalog& catalog, const MatchList& cone, const FinderChartRequest& request,
                      const ChartSink& sink, const ChartSupplement& supplement) {
    const Palette& palette = request.dark ? kDarkPalette : kPrintPalette;
    const double unitsPerTangent = unitsPerTangentOf(request);
    std::vector<ChartStar> stars = placeStars(catalog, cone, supplement, request, unitsPerTangent);
    const bool anySupplement =
        std::any_of(stars.begin(), stars.end(), [](const ChartStar& star) { return star.shown && star.supplement; });

    std::vector<double> magnitudes;
    magnitudes.reserve(stars.size());
    for (const ChartStar& star : stars) magnitudes.push_back(star.magnitude);
    const MagnitudeScale scale = magnitudeScaleFor(magnitudes, kCircleRadius);
    std::vector<StarDisc> discs;
    discs.reserve(stars.size());
    for (ChartStar& star : stars) {
        star.radius = discRadius(scale, star.magnitude);
        // A supplement star's ring counts as its disc: labels keep clear of it.
        const double ring = star.supplement ? kSupplementRingGap + kSupplementRingWidth : 0;
        discs.push_back(StarDisc{star.x, star.y, star.shown ? star.radius + ring : 0});
    }

    const ScaleBar bar = chooseScaleBar(unitsPerTangent, kScaleBarMax);

    // Labels stay inside the map and clear of the centre cross, the compass and the scale bar.
    const std::vector<size_t> labelled = brightestStars(stars, request.labelCount);
    std::vector<LabelRequest> labelRequests;
    for (size_t star : labelled)
        labelRequests.push_back(LabelRequest{star, kLabelCharWidth * labelText(stars[star].magnitude).size(), kLabelHeight});
    const std::vector<ChartBox> keepClear = {
        {kCentreX - kCrossArm, kCentreY - kCrossArm, kCentreX + kCrossArm, kCentreY + kCrossArm},
        {kMapLeft, kMapTop, kCompassX + 8, kCompassY + 8},
        {kMapLeft, kScaleBarY - 24, kScaleBarX + kScaleBarMax + 6, kMapBottom},
    };
    const ChartBox labelArea{kMapLeft + 2, kMapTop + 2, kRight - 2, kMapBottom - 2};
    // In a crowded field (one whose faintest stars share the smallest disc) a label may hide a
    // point of the crowd rather than stand away from its star; elsewhere every star counts.
    const double minorRadius = scale.fainterStars ? scale.smallestRadius : 0;
    const std::vector<std::optional<ChartBox>> boxes =
        placeLabels(discs, labelRequests, labelArea, keepClear, minorRadius);

    ChartOutput out{sink, {}};
    out.text.reserve(ChartOutput::kPieceBytes + 4096);
    std::string& s = out.text;
    std::string width, height;
    appendInteger(width, kChartWidth);
    appendInteger(height, kChartHeight);
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"";
    attribute(s, "width", width);
    attribute(s, "height", height);
    attribute(s, "viewBox", "0 0 " + width + " " + height);
    attribute(s, "font-family", kFontFamily);
    attribute(s, "fill", palette.ink);  // every text and mark that names no colour of its own
    s += ">\n<title>Finder chart, RA ";
    appendShortest(s, request.raDeg);
    s += kDegree;
    s += " Dec " + signedDegrees(request.decDeg) + ", radius ";
    appendShortest(s, request.radiusDeg);
    s += kDegree;
    s += "</title>\n<rect id=\"background\"";
    attribute(s, "width", width);
    attribute(s, "height", height);
    attribute(s, "fill", palette.background);
    s += "/>\n";

    drawHeader(s, request, stars.size());
    drawMarks(s, palette, bar);
    drawStars(out, stars, palette);
    drawCentreMark(s, palette);
    drawLabels(s, stars, labelled, boxes, palette);
    drawLegend(s, scale, palette, !labelled.empty(), anySupplement);
    drawCredit(s, request.credit, palette);
    s += "</svg>\n";
    out.pass(true);
    return !out.refused;
}
