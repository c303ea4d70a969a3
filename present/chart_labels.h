// Where the labels of a finder chart's brightest stars go: next to their star, clear of each
// other and of the chart's marks, and over as few other stars as the room allows.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// An upright rectangle on the chart; y grows downwards.
struct ChartBox {
    double left;
    double top;
    double right;
    double bottom;
};

// Whether two boxes share more than an edge.
bool boxesOverlap(const ChartBox& a, const ChartBox& b);

struct StarDisc {
    double x;
    double y;
    double radius;
};

struct LabelRequest {
    size_t star;  // the disc the label names
    double width;
    double height;
};

// The box of each requested label, in the order given (which is the order of priority: an
// earlier label gets the better place), or nothing for a label that finds no free place. A
// box lies inside `area`, overlaps no other label and no box of `keepClear`, and sits beside
// its own disc (one of eight directions, at most 21.5 units from its edge). Among those
// places the one that hides the least wins: each further step away costs as much as hiding
// one point of the crowd (a disc no bigger than minorRadius) and a little more, and hiding
// any bigger disc costs more than the furthest place.
std::vector<std::optional<ChartBox>> placeLabels(const std::vector<StarDisc>& discs,
                                                 const std::vector<LabelRequest>& labels, const ChartBox& area,
                                                 const std::vector<ChartBox>& keepClear, double minorRadius);
