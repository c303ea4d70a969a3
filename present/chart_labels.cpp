// Greedy label placement over a grid of the chart's discs.
#include "present/chart_labels.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGap = 1.5;          // between a disc's edge and its label
constexpr double kRingSteps[] = {0, 5, 12, 20};  // further out when every nearer place is taken
constexpr double kLabelPadding = 1.0;  // kept free around every label

// The discs filed by the square cell of the chart their centre lies in, so a box asks only
// the cells it reaches.
struct DiscGrid {
    static constexpr double kCell = 24;
    double left = 0, top = 0;
    int columns = 1, rows = 1;
    double largestRadius = 0;
    std::vector<std::vector<size_t>> cells;

    DiscGrid(const std::vector<StarDisc>& discs, const ChartBox& area) {
        left = area.left;
        top = area.top;
        columns = std::max(1, static_cast<int>(std::ceil((area.right - area.left) / kCell)));
        rows = std::max(1, static_cast<int>(std::ceil((area.bottom - area.top) / kCell)));
        cells.resize(static_cast<size_t>(columns) * rows);
        for (size_t i = 0; i < discs.size(); ++i) {
            cells[cellOf(discs[i].x, discs[i].y)].push_back(i);
            largestRadius = std::max(largestRadius, discs[i].radius);
        }
    }
    // Clamped before the conversion to int, which a box far off the chart (or NaN) would
    // otherwise overflow.
    static int within(double cell, int count) {
        if (!(cell >= 0)) return 0;
        return cell >= count - 1 ? count - 1 : static_cast<int>(cell);
    }
    int column(double x) const { return within(std::floor((x - left) / kCell), columns); }
    int row(double y) const { return within(std::floor((y - top) / kCell), rows); }
    size_t cellOf(double x, double y) const { return static_cast<size_t>(row(y)) * columns + column(x); }
};

bool discMeetsBox(const StarDisc& disc, const ChartBox& box) {
    const double dx = std::max({box.left - disc.x, 0.0, disc.x - box.right});
    const double dy = std::max({box.top - disc.y, 0.0, disc.y - box.bottom});
    return dx * dx + dy * dy < disc.radius * disc.radius;
}

// What a place costs: kStepCost for each step away from the disc, kMinorCost for each point
// of the crowd it hides, kMajorCost for each bigger disc.
constexpr int kStepCost = 10, kMinorCost = 8, kMajorCost = 1000;

int hidingCost(const DiscGrid& grid, const std::vector<StarDisc>& discs, const ChartBox& box, size_t own,
               double minorRadius) {
    const double reach = grid.largestRadius;
    int cost = 0;
    for (int r = grid.row(box.top - reach); r <= grid.row(box.bottom + reach); ++r)
        for (int c = grid.column(box.left - reach); c <= grid.column(box.right + reach); ++c)
            for (size_t i : grid.cells[static_cast<size_t>(r) * grid.columns + c])
                if (i != own && discMeetsBox(discs[i], box)) cost += discs[i].radius <= minorRadius ? kMinorCost : kMajorCost;
    return cost;
}

bool inside(const ChartBox& box, const ChartBox& area) {
    return box.left >= area.left && box.right <= area.right && box.top >= area.top && box.bottom <= area.bottom;
}

ChartBox padded(const ChartBox& box, double by) {
    return ChartBox{box.left - by, box.top - by, box.right + by, box.bottom + by};
}

// The eight places around a disc at distance d from its centre, in order of preference: right,
// left, the four diagonals, above, below.
ChartBox candidate(const StarDisc& disc, double d, double w, double h, int place) {
    const double diagonal = d * 0.7071;
    double left = 0, top = 0;
    switch (place) {
    case 0: left = disc.x + d; top = disc.y - h / 2; break;
    case 1: left = disc.x - d - w; top = disc.y - h / 2; break;
    case 2: left = disc.x + diagonal; top = disc.y - diagonal - h; break;
    case 3: left = disc.x + diagonal; top = disc.y + diagonal; break;
    case 4: left = disc.x - diagonal - w; top = disc.y - diagonal - h; break;
    case 5: left = disc.x - diagonal - w; top = disc.y + diagonal; break;
    case 6: left = disc.x - w / 2; top = disc.y - d - h; break;
    default: left = disc.x - w / 2; top = disc.y + d; break;
    }
    return ChartBox{left, top, left + w, top + h};
}

}  // namespace

bool boxesOverlap(const ChartBox& a, const ChartBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::vector<std::optional<ChartBox>> placeLabels(const std::vector<StarDisc>& discs,
                                                 const std::vector<LabelRequest>& labels, const ChartBox& area,
                                                 const std::vector<ChartBox>& keepClear, double minorRadius) {
    const DiscGrid grid(discs, area);
    std::vector<ChartBox> taken;  // placed labels, padded
    std::vector<std::optional<ChartBox>> placed;
    for (const LabelRequest& label : labels) {
        const StarDisc& disc = discs[label.star];
        std::optional<ChartBox> best;
        int bestScore = 0;
        for (size_t ring = 0; ring < std::size(kRingSteps); ++ring) {
            for (int place = 0; place < 8; ++place) {
                const ChartBox box = candidate(disc, disc.radius + kGap + kRingSteps[ring], label.width, label.height, place);
                if (!inside(box, area)) continue;
                const ChartBox clear = padded(box, kLabelPadding);
                auto meets = [&clear](const ChartBox& other) { return boxesOverlap(clear, other); };
                if (std::any_of(taken.begin(), taken.end(), meets)) continue;
                if (std::any_of(keepClear.begin(), keepClear.end(), meets)) continue;
                // The order of the places breaks ties.
                const int score = hidingCost(grid, discs, box, label.star, minorRadius) +
                                  static_cast<int>(ring) * kStepCost + place;
                if (!best || score < bestScore) {
                    best = box;
                    bestScore = score;
                }
            }
            // No place further out can beat one that costs less than the next step.
            if (best && bestScore < static_cast<int>(ring + 1) * kStepCost) break;
        }
        if (best) taken.push_back(padded(*best, kLabelPadding));
        placed.push_back(best);
    }
    return placed;
}
