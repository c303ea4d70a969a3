// A finder chart of a cone search as an SVG 1.1 document.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "catalog/supplement.h"
#include "present/catalogue_credit.h"
#include "search/match.h"

struct FinderChartRequest {
    double raDeg = 0;  // the cone: centre and radius, as the search read them
    double decDeg = 0;
    double radiusDeg = 0;
    std::optional<double> epochYear;  // draw the stars at this epoch (Julian years), not the catalogue's
    int labelCount = 10;              // how many of the brightest stars carry a label
    bool dark = false;                // dark red on black, for use at the telescope
    std::string_view credit = kTycho2Credit.chartCredit;  // the line at the foot: whose stars
};

// The chart's frame, in SVG user units (one CSS pixel at 100 %).
inline constexpr int kChartWidth = 800;
inline constexpr int kChartHeight = 930;

// Takes the chart's text a piece at a time, in order; false refuses it and stops the rest.
using ChartSink = std::function<bool(std::string_view piece)>;

// The stars of Tycho-2 Supplement 1 in the same cone, drawn among the others with a ring;
// none when supplement is null.
struct ChartSupplement {
    const Supplement* supplement = nullptr;
    const MatchList* cone = nullptr;
};

// The chart of the cone's matches, in the order of the list: one <circle> with a <title> per
// star inside <g id="stars">, the labels of the brightest in <g id="labels">, and the marks,
// scales and texts around them. UTF-8; every number written with std::to_chars. The text goes
// to the sink in pieces of some 64 KB, so a chart of 20,000 stars is never held whole; false
// when the sink refused a piece. The supplement's stars join the cone's nearest first, sized by
// VT, else BT, else Hp, each ringed and its tooltip saying "Supplement 1"; a chart without any
// is the chart of the cone alone.
bool writeFinderChart(const Catalog& catalog, const MatchList& cone, const FinderChartRequest& request,
                      const ChartSink& sink, const ChartSupplement& supplement = {});
