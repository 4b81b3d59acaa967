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

std::optional<CurveGrid> CurveGrid::Build(std::vector<Item>& items, double hi) {
    const size_t n = items.size();
    if (n < kFewestCurves || n > (1u << 24) || !(hi >= 0) || !std::isfinite(hi)) {
        return std::nullopt;
    }
    double magnitude = 0;
    for (const Item& c : items)
        magnitude = std::max(magnitude, std::fabs(c.p[0]) + std::fabs(c.p[1]));
    // Line ends' own margins are 1e-12 times their coordinates; this serves ends up to a
    // thousand times farther out than the curves.
    const double allowance = kPruneSlack * (1 + magnitude);
    auto reach = [&](const Item& c) {
        return (c.extra.outer + c.extra.margin + hi + allowance) * (1 + kCellReachSlack) +
               kRoundingMargin * (std::fabs(c.p[0]) + std::fabs(c.p[1]));
    };

    // Cells as wide as the typical curve's reach, and no finer than about kCentresPerCell
    // centres per cell where the centres spread.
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
    const double cell = std::max(widths[n / 2], spacing);
    if (!std::isfinite(cell) || !(cell > 0)) return std::nullopt;

    // The curves that fit, and the area their reaches cover.
    auto fits = [&](const Item& c) { return 2 * reach(c) <= kWidestInCells * cell; };
    const auto large = std::stable_partition(items.begin(), items.end(), fits);
    size_t small = static_cast<size_t>(large - items.begin());
    if (small < n / 2) return std::nullopt;
    double x0 = items[0].p[0], x1 = x0, y0 = items[0].p[1], y1 = y0;
    for (size_t i = 0; i < small; ++i) {
        const double r = reach(items[i]);
        x0 = std::min(x0, items[i].p[0] - r);
        x1 = std::max(x1, items[i].p[0] + r);
        y0 = std::min(y0, items[i].p[1] - r);
        y1 = std::max(y1, items[i].p[1] + r);
    }
    // The cells as GridCellOf counts them, with the same inverse width.
    const double scale = 1 / cell;
    const double nx = std::floor((x1 - x0) * scale) + 1, ny = std::floor((y1 - y0) * scale) + 1;
    if (!(nx * ny <= 4 * count + 16)) return std::nullopt;

    CurveGrid grid(x0, y0, cell, static_cast<int32_t>(nx), static_cast<int32_t>(ny), allowance);
    const size_t cells = static_cast<size_t>(nx * ny);
    auto for_each_cell = [&](const Item& c, auto&& action) {
        const double r = reach(c);
        int32_t ix0, ix1, iy0, iy1;
        GridCellRange(c.p[0] - r, c.p[0] + r, grid.x0_, grid.scale_, grid.nx_, ix0, ix1);
        GridCellRange(c.p[1] - r, c.p[1] + r, grid.y0_, grid.scale_, grid.ny_, iy0, iy1);
        for (int32_t iy = iy0; iy <= iy1; ++iy) {
            for (int32_t ix = ix0; ix <= ix1; ++ix) action(iy * grid.nx_ + ix);
        }
    };
    // A cell that many curves reach (rings about one centre, copies of one curve) would make
    // every search in it test them all; the curves that reach such a cell go to the tree,
    // which parts them by size and position.
    std::vector<int32_t> reaching(cells, 0);
    auto count_reaching = [&] {
        std::fill(reaching.begin(), reaching.end(), 0);
        for (size_t i = 0; i < small; ++i)
            for_each_cell(items[i], [&](int32_t id) { ++reaching[id]; });
    };
    count_reaching();
    if (*std::max_element(reaching.begin(), reaching.end()) > kCrowdedCell) {
        auto uncrowded = [&](const Item& c) {
            bool fits = true;
            for_each_cell(c, [&](int32_t id) { fits = fits && reaching[id] <= kCrowdedCell; });
            return fits;
        };
        small = static_cast<size_t>(
            std::stable_partition(items.begin(), items.begin() + small, uncrowded) - items.begin());
        if (small < n / 2) return std::nullopt;
        count_reaching();
    }
    grid.items_ = InCellOrder(items, small, grid);
    items.erase(items.begin(), items.begin() + small);
    // Each curve listed in every cell its reach touches.
    grid.start_.assign(cells + 1, 0);
    std::copy(reaching.begin(), reaching.end(), grid.start_.begin() + 1);
    for (size_t c = 0; c < cells; ++c) grid.start_[c + 1] += grid.start_[c];
    grid.listed_.resize(grid.start_[cells]);
    std::vector<int32_t> next(grid.start_.begin(), grid.start_.end() - 1);
    for (size_t i = 0; i < grid.items_.size(); ++i) {
        for_each_cell(grid.items_[i],
                      [&](int32_t id) { grid.listed_[next[id]++] = static_cast<int32_t>(i); });
    }
    return grid;
}

}  // namespace g513
