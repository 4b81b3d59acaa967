// SPDX-License-Identifier: MIT
// The uniform grid over point targets; see point_grid.h.
#include "gapfill/point_grid.h"

#include "gapfill/cell_order.h"
#include "platform/platform.h"

namespace g513 {

namespace {

// About this many points per cell on average, and never more than kCrowdedCell in one.
constexpr double kPointsPerCell = 4;
constexpr int32_t kCrowdedCell = 64;
constexpr size_t kFewestPoints = 64;

}  // namespace

int32_t PointGrid::CellOf(double x, double y) const {
    return GridCellOf(x, y, x0_, y0_, cell_, nx_, ny_);
}

std::optional<PointGrid> PointGrid::Build(std::vector<Item>& items, double hi) {
    if (items.size() < kFewestPoints || items.size() > (1u << 28) || !(hi >= 0)) {
        return std::nullopt;
    }
    double x0 = items[0].p[0], x1 = x0, y0 = items[0].p[1], y1 = y0;
    for (const Item& it : items) {
        x0 = std::min(x0, it.p[0]);
        x1 = std::max(x1, it.p[0]);
        y0 = std::min(y0, it.p[1]);
        y1 = std::max(y1, it.p[1]);
    }
    const double n = static_cast<double>(items.size());
    const double w = x1 - x0, h = y1 - y0;
    // Cells of about kPointsPerCell points where the points spread over an area; along a line
    // (or in one spot) the longer side decides. At least twice the gap, so that a search looks
    // into at most two cells along each axis.
    const double spacing =
        std::max(std::sqrt(w * h * kPointsPerCell / n), std::max(w, h) * kPointsPerCell / n);
    const double cell = std::max(spacing, 2 * hi);
    if (!std::isfinite(cell) || !(cell > 0)) return std::nullopt;
    const double nx = std::floor(w / cell) + 1, ny = std::floor(h / cell) + 1;
    if (!(nx * ny <= 4 * n + 16)) return std::nullopt;
    PointGrid grid(x0, y0, cell, static_cast<int32_t>(nx), static_cast<int32_t>(ny));
    const size_t cells = static_cast<size_t>(nx * ny);
    std::vector<int32_t> cell_of;
    platform::ReserveInHugePages(cell_of, items.size());
    cell_of.resize(items.size());
    grid.start_.assign(cells + 1, 0);
    for (size_t i = 0; i < items.size(); ++i) {
        cell_of[i] = grid.CellOf(items[i].p[0], items[i].p[1]);
        if (++grid.start_[cell_of[i] + 1] > kCrowdedCell) return std::nullopt;
    }
    for (size_t c = 0; c < cells; ++c) grid.start_[c + 1] += grid.start_[c];
    SortIntoCells(items, cell_of, grid.start_);
    grid.items_ = std::move(items);
    items.clear();
    return grid;
}

}  // namespace g513
