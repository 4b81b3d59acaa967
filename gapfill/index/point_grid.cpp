// SPDX-License-Identifier: MIT
// The uniform grid over point targets; see point_grid.h.
#include "gapfill/index/point_grid.h"

#include "gapfill/index/cell_order.h"
#include "platform/platform.h"

namespace g513 {

std::optional<PointGrid> PointGrid::ForExtent(const Extent& e, double hi) {
    if (e.n < kFewestPoints || e.n > (1u << 28) || !(hi >= 0)) return std::nullopt;
    const double n = static_cast<double>(e.n);
    const double w = e.x1 - e.x0, h = e.y1 - e.y0;
    // Cells of about kPointsPerCell points where the points spread over an area; along a line
    // (or in one spot) the longer side decides. At least twice the gap, so that a search looks
    // into at most two cells along each axis.
    const double spacing =
        std::max(std::sqrt(w * h * kPointsPerCell / n), std::max(w, h) * kPointsPerCell / n);
    const double cell = std::max(spacing, 2 * hi);
    if (!std::isfinite(cell) || !(cell > 0)) return std::nullopt;
    // The cells as GridCellOf counts them, with the same inverse width.
    const double scale = 1 / cell;
    const double nx = std::floor(w * scale) + 1, ny = std::floor(h * scale) + 1;
    if (!(nx * ny <= 4 * n + 16)) return std::nullopt;
    return PointGrid(e.x0, e.y0, cell, static_cast<int32_t>(nx), static_cast<int32_t>(ny));
}

std::optional<PointGrid> PointGrid::Build(std::vector<Item>& items, double hi) {
    Extent all;
    for (const Item& it : items) all.Add(it.p[0], it.p[1]);
    std::optional<PointGrid> grid = ForExtent(all, hi);
    if (!grid) return grid;
    const size_t cells = grid->Cells();
    std::vector<int32_t> cell_of;
    platform::ReserveInHugePages(cell_of, items.size());
    cell_of.resize(items.size());
    grid->start_.assign(cells + 1, 0);
    for (size_t i = 0; i < items.size(); ++i) {
        cell_of[i] = grid->CellOf(items[i].p[0], items[i].p[1]);
        if (++grid->start_[cell_of[i] + 1] > kCrowdedPoints) return std::nullopt;
    }
    for (size_t c = 0; c < cells; ++c) grid->start_[c + 1] += grid->start_[c];
    SortIntoCells(items, cell_of, grid->start_);
    grid->items_ = std::move(items);
    items.clear();
    return grid;
}

}  // namespace g513
