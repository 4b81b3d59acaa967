// SPDX-License-Identifier: MIT
// A uniform grid over point targets, for searches whose longest gap is short next to the
// spacing of the points, as in real drawings: there an end's search looks into one to four
// cells of a few points each, where the tree would walk its whole height. The tree stays the
// index for long gaps and for crowded spots (thousands of coincident ends), where the grid
// would scan whole cells that the tree discards at once.
//
// Why it never misses a target that the literal search would take: a point is offered only
// when its computed squared distance is at most the longest gap's (with the tree's 1e-9
// slack), so its offset from the end is at most that gap along x and along y. The cells looked
// into cover the end's neighbourhood widened by a millionth of the gap and by the rounding of
// the coordinates' magnitude, and a point's cell is a monotone function of its coordinates;
// every point that could be offered therefore lies in one of them, and each of them is tested
// exactly as in the tree's leaves.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "gapfill/index/grid_cells.h"
#include "gapfill/index/target_tree.h"
#include "gapfill/search/end_best.h"
#include "geometry/tolerances.h"

namespace g513 {

class PointGrid {
  public:
    using Item = PointTree::Item;

    // A grid over `items` (finite points) for the longest gap `hi`, which takes the items over;
    // nothing, and the items left as they were, when it would not pay: few points, or a cell
    // crowded because the points crowd or the gap is long.
    static std::optional<PointGrid> Build(std::vector<Item>& items, double hi);

    // The items cell by cell, so that neighbours in the plane lie close together.
    const std::vector<Item>& items() const { return items_; }

    // Calls visit(item) for every point whose distance from (qx, qy) could lie in the window
    // and beat `best`, as PointTree::Search does.
    template <class Visit>
    void Search(double qx, double qy, const DistanceWindow& window, const EndBest& best,
                Visit&& visit) const;

  private:
    // About this many points per cell on average, and never more than kCrowdedPoints in one;
    // no grid for fewer than kFewestPoints.
    static constexpr double kPointsPerCell = 4;
    static constexpr int32_t kCrowdedPoints = 64;
    static constexpr size_t kFewestPoints = 64;

    // The box around the points and their count.
    struct Extent {
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        size_t n = 0;
        void Add(double x, double y) {
            if (n++ == 0) {
                x0 = x1 = x;
                y0 = y1 = y;
                return;
            }
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        void Add(const Extent& e) {
            if (e.n == 0) return;
            const size_t n_before = n;
            Add(e.x0, e.y0);
            Add(e.x1, e.y1);
            n = n_before + e.n;
        }
    };
    // The empty grid that would hold points of this extent, or nothing where none pays.
    static std::optional<PointGrid> ForExtent(const Extent& e, double hi);

    PointGrid(double x0, double y0, double cell, int32_t nx, int32_t ny)
        : x0_(x0), y0_(y0), scale_(1 / cell), nx_(nx), ny_(ny) {}
    int32_t CellOf(double x, double y) const {
        return GridCellOf(x, y, x0_, y0_, scale_, nx_, ny_);
    }
    size_t Cells() const { return static_cast<size_t>(nx_) * static_cast<size_t>(ny_); }

    std::vector<Item> items_;
    double x0_, y0_, scale_;  // scale: the inverse of the cells' width
    int32_t nx_, ny_;
    std::vector<int32_t> start_;  // per cell, where its items begin (one past the last: end)
};

template <class Visit>
void PointGrid::Search(double qx, double qy, const DistanceWindow& window, const EndBest& best,
                       Visit&& visit) const {
    if (!(window.hi >= 0) || !(window.lo <= window.hi)) return;
    // The same limits as the tree's: a best found so far only narrows them.
    const double lo = window.lo > 0 ? window.lo * (1 - kPruneSlack) : 0;
    const double lo2 = lo * lo;
    auto limit2 = [&] {
        const double limit = best.Limit(window) * (1 + kPruneSlack);
        return limit * limit;
    };
    const double reach = window.hi * (1 + kPruneSlack) * (1 + kCellReachSlack) +
                         kRoundingMargin * (std::fabs(qx) + std::fabs(qy));
    int32_t x_first, x_last, y_first, y_last;
    GridCellRange(qx - reach, qx + reach, x0_, scale_, nx_, x_first, x_last);
    GridCellRange(qy - reach, qy + reach, y0_, scale_, ny_, y_first, y_last);
    for (int32_t iy = y_first; iy <= y_last; ++iy) {
        for (int32_t ix = x_first; ix <= x_last; ++ix) {
            const int32_t cell = iy * nx_ + ix;
            for (int32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
                const Item& item = items_[k];
                const double dx = item.p[0] - qx, dy = item.p[1] - qy;
                const double r2 = dx * dx + dy * dy;
                if (r2 <= limit2() && r2 >= lo2) visit(item);
            }
        }
    }
}

}  // namespace g513
