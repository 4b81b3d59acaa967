// SPDX-License-Identifier: MIT
// The uniform grid over curves to cross; see curve_grid.h.
#include "gapfill/index/curve_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/tolerances.h"

namespace g513 {

namespace {

constexpr size_t kFewestCurves = 64;
constexpr double kCentresPerCell = 4;
// A curve whose reach spans more than this many cells along an axis stays in the tree.
constexpr double kWidestInCells = 4;
// More curves than this reaching one cell make it crowded.
constexpr int32_t kCrowdedCell = 256;

}  // namespace

// The first `count` items ordered by the cell of their centre, so that the curves one search
// looks at lie close together in memory.
std::vector<CurveGrid::Item> CurveGrid::InCellOrder(const std::vector<Item>& items, size_t count,
                                                    const CurveGrid& grid) {
    const size_t cells = static_cast<size_t>(grid.nx_) * static_cast<size_t>(grid.ny_);
    std::vector<int32_t> cell_of(count), next(cells + 1, 0);
    for (size_t i = 0; i < count; ++i) {
        // Every centre lies within the grid, which covers the curves' reaches.
        cell_of[i] = GridCellOf(items[i].p[0], items[i].p[1], grid.x0_, grid.y0_, grid.scale_,
                                grid.nx_, grid.ny_);
        ++next[cell_of[i] + 1];
    }
    for (size_t c = 0; c < cells; ++c) next[c + 1] += next[c];
    std::vector<Item> ordered(count);
    for (size_t i = 0; i < count; ++i) ordered[next[cell_of[i]]++] = items[i];
    return ordered;
}

namespace {

using Item = CurveGrid::Item;

// How far from its centre a curve can offer a point that a search within the longest gap
// takes, with the rounding allowance of the ends searched from.
struct CurveReach {
    double hi, allowance;
    double operator()(const Item& c) const {
        return (c.extra.outer + c.extra.margin + hi + allowance) * (1 + kCellReachSlack) +
               kRoundingMargin * (std::fabs(c.p[0]) + std::fabs(c.p[1]));
    }
};

// Line ends' own margins are 1e-12 times their coordinates; this serves ends up to a thousand
// times farther out than the curves.
double EndAllowance(const std::vector<Item>& items) {
    double magnitude = 0;
    for (const Item& c : items)
        magnitude = std::max(magnitude, std::fabs(c.p[0]) + std::fabs(c.p[1]));
    return kPruneSlack * (1 + magnitude);
}

// Cells as wide as the typical curve's reach, and no finer than about kCentresPerCell centres
// per cell where the centres spread.
double CellWidth(const std::vector<Item>& items, const CurveReach& reach) {
    const size_t n = items.size();
    std::vector<double> widths(n);
    double cx0 = items[0].p[0], cx1 = cx0, cy0 = items[0].p[1], cy1 = cy0;
    for (size_t i = 0; i < n; ++i) {
        widths[i] = 2 * reach(items[i]);
        cx0 = std::min(cx0, items[i].p[0]);
        cx1 = std::max(cx1, items[i].p[0]);
        cy0 = std::min(cy0, items[i].p[1]);
        cy1 = std::max(cy1, items[i].p[1]);
    }
    std::nth_element(widths.begin(), widths.begin() + n / 2, widths.end());
    const double w = cx1 - cx0, h = cy1 - cy0, count = static_cast<double>(n);
    const double spacing = std::max(std::sqrt(w * h * kCentresPerCell / count),
                                    std::max(w, h) * kCentresPerCell / count);
    return std::max(widths[n / 2], spacing);
}

// Moves the large curves, whose reach spans more than kWidestInCells cells, behind the others
// (for the tree); returns the number of the others.
size_t PutLargeCurvesLast(std::vector<Item>& items, double cell, const CurveReach& reach) {
    auto fits = [&](const Item& c) { return 2 * reach(c) <= kWidestInCells * cell; };
    return static_cast<size_t>(std::stable_partition(items.begin(), items.end(), fits) -
                               items.begin());
}

// The area the reaches of the first `small` curves cover.
struct Area {
    double x0, y0, x1, y1;
};
Area ReachedArea(const std::vector<Item>& items, size_t small, const CurveReach& reach) {
    double x0 = items[0].p[0], x1 = x0, y0 = items[0].p[1], y1 = y0;
    for (size_t i = 0; i < small; ++i) {
        const double r = reach(items[i]);
        x0 = std::min(x0, items[i].p[0] - r);
        x1 = std::max(x1, items[i].p[0] + r);
        y0 = std::min(y0, items[i].p[1] - r);
        y1 = std::max(y1, items[i].p[1] + r);
    }
    return {x0, y0, x1, y1};
}

}  // namespace

template <class Reach, class Action>
void CurveGrid::ForEachCellReached(const Item& c, const Reach& reach, Action&& action) const {
    const double r = reach(c);
    int32_t ix0, ix1, iy0, iy1;
    GridCellRange(c.p[0] - r, c.p[0] + r, x0_, scale_, nx_, ix0, ix1);
    GridCellRange(c.p[1] - r, c.p[1] + r, y0_, scale_, ny_, iy0, iy1);
    for (int32_t iy = iy0; iy <= iy1; ++iy) {
        for (int32_t ix = ix0; ix <= ix1; ++ix) action(iy * nx_ + ix);
    }
}

// How many of the first `small` curves reach each cell.
template <class Reach>
std::vector<int32_t> CurveGrid::CountReaching(const std::vector<Item>& items, size_t small,
                                              const Reach& reach) const {
    std::vector<int32_t> reaching(static_cast<size_t>(nx_) * static_cast<size_t>(ny_), 0);
    for (size_t i = 0; i < small; ++i)
        ForEachCellReached(items[i], reach, [&](int32_t id) { ++reaching[id]; });
    return reaching;
}

// Each curve listed in every cell its reach touches.
template <class Reach>
void CurveGrid::ListInCells(const std::vector<int32_t>& reaching, const Reach& reach) {
    const size_t cells = reaching.size();
    start_.assign(cells + 1, 0);
    std::copy(reaching.begin(), reaching.end(), start_.begin() + 1);
    for (size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
    listed_.resize(start_[cells]);
    std::vector<int32_t> next(start_.begin(), start_.end() - 1);
    for (size_t i = 0; i < items_.size(); ++i) {
        ForEachCellReached(items_[i], reach,
                           [&](int32_t id) { listed_[next[id]++] = static_cast<int32_t>(i); });
    }
}

std::optional<CurveGrid> CurveGrid::Build(std::vector<Item>& items, double hi) {
    const size_t n = items.size();
    if (n < kFewestCurves || n > (1u << 24) || !(hi >= 0) || !std::isfinite(hi)) {
        return std::nullopt;
    }
    const double allowance = EndAllowance(items);
    const CurveReach reach{hi, allowance};
    const double cell = CellWidth(items, reach);
    if (!std::isfinite(cell) || !(cell > 0)) return std::nullopt;

    size_t small = PutLargeCurvesLast(items, cell, reach);
    if (small < n / 2) return std::nullopt;
    const Area area = ReachedArea(items, small, reach);
    // The cells as GridCellOf counts them, with the same inverse width.
    const double scale = 1 / cell, count = static_cast<double>(n);
    const double nx = std::floor((area.x1 - area.x0) * scale) + 1,
                 ny = std::floor((area.y1 - area.y0) * scale) + 1;
    if (!(nx * ny <= 4 * count + 16)) return std::nullopt;
    CurveGrid grid(area.x0, area.y0, cell, static_cast<int32_t>(nx), static_cast<int32_t>(ny),
                   allowance);

    // A cell that many curves reach (rings about one centre, copies of one curve) would make
    // every search in it test them all; the curves that reach such a cell go to the tree,
    // which parts them by size and position.
    std::vector<int32_t> reaching = grid.CountReaching(items, small, reach);
    if (*std::max_element(reaching.begin(), reaching.end()) > kCrowdedCell) {
        auto uncrowded = [&](const Item& c) {
            bool fits = true;
            grid.ForEachCellReached(
                c, reach, [&](int32_t id) { fits = fits && reaching[id] <= kCrowdedCell; });
            return fits;
        };
        small = static_cast<size_t>(
            std::stable_partition(items.begin(), items.begin() + small, uncrowded) - items.begin());
        if (small < n / 2) return std::nullopt;
        reaching = grid.CountReaching(items, small, reach);
    }
    grid.items_ = InCellOrder(items, small, grid);
    items.erase(items.begin(), items.begin() + small);
    grid.ListInCells(reaching, reach);
    return grid;
}

}  // namespace g513
