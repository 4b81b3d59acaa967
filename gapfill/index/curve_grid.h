// SPDX-License-Identifier: MIT
// A uniform grid over the curves that line ends may cross (circles and closed arcs), for
// searches whose longest gap is short: every curve is listed in each cell that its ring, widened
// by the gap, reaches, so that a line end looks into its own cell only, where the tree would walk
// its whole height. Curves much larger than a cell, and those that reach a cell which hundreds
// of curves reach (rings about one centre), stay in a tree beside the grid.
//
// Why it never misses a curve that the tree would visit: the tree visits a curve only when the
// lower bound of its crossings' distance (distance to the centre less the larger semi-axis and
// the margins) is at most the longest gap, so the end lies within the curve's reach: larger
// semi-axis, margins, gap and the grid's allowance for the query's own margin, widened by a
// millionth and by the rounding of the coordinates' magnitude. A curve is listed in every cell
// that this square around its centre touches, a cell is a monotone function of the
// coordinates, and each listed curve is tested exactly as in the tree's leaves. A query whose
// margin exceeds the allowance (a line with far-away coordinates) uses the tree instead.
#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <vector>

#include "gapfill/index/grid_cells.h"
#include "gapfill/index/target_tree.h"
#include "gapfill/search/end_best.h"

namespace g513 {

class CurveGrid {
  public:
    using Item = CurveTree::Item;

    // A grid for the longest gap `hi` over the curves of `items` that are not much larger than
    // its cells and reach no crowded cell; those it takes, and the others stay in `items`.
    // Nothing, and every curve left in `items`, when a grid would not pay: few curves, or most
    // of them large or crowded.
    static std::optional<CurveGrid> Build(std::vector<Item>& items, double hi);

    // The largest query margin the grid serves.
    double allowance() const { return allowance_; }
    const std::vector<Item>& items() const { return items_; }

    // A quick test that a curve cannot change `best` of the end (qx, qy): true only where
    // CurveTree::CurveCouldImprove is false.
    static bool FarBeyondLimit(double qx, double qy, const Item& curve, double query_margin,
                               const DistanceWindow& window, const EndBest& best);

    // Calls visit(curve) for every curve of the grid that could still change `best` of the end
    // (qx, qy), as CurveTree::Search does, with the same added test. query_margin must be at
    // most allowance().
    template <class Visit, class Skip = NoCurveSkip>
    void Search(double qx, double qy, double query_margin, const DistanceWindow& window,
                const EndBest& best, Visit&& visit, const Skip& skip = {}) const;

  private:
    CurveGrid(double x0, double y0, double cell, int32_t nx, int32_t ny, double allowance)
        : x0_(x0), y0_(y0), scale_(1 / cell), nx_(nx), ny_(ny), allowance_(allowance) {}
    static std::vector<Item> InCellOrder(const std::vector<Item>& items, size_t count,
                                         const CurveGrid& grid);
    // The steps of Build once the grid's cells are set; `reach` is a curve's reach.
    template <class Reach, class Action>
    void ForEachCellReached(const Item& c, const Reach& reach, Action&& action) const;
    template <class Reach>
    std::vector<int32_t> CountReaching(const std::vector<Item>& items, size_t small,
                                       const Reach& reach) const;
    template <class Reach>
    void ListInCells(const std::vector<int32_t>& reaching, const Reach& reach);

    std::vector<Item> items_;
    double x0_, y0_, scale_;  // scale: the inverse of the cells' width
    int32_t nx_, ny_;
    double allowance_;
    std::vector<int32_t> start_;   // per cell, where its curves begin in listed_
    std::vector<int32_t> listed_;  // indices into items_, cell by cell
};

template <class Visit, class Skip>
void CurveGrid::Search(double qx, double qy, double query_margin, const DistanceWindow& window,
                       const EndBest& best, Visit&& visit, const Skip& skip) const {
    assert(query_margin <= allowance_);
    if (!(window.hi >= 0) || !(window.lo <= window.hi)) return;
    const int32_t cell = GridCellOf(qx, qy, x0_, y0_, scale_, nx_, ny_);
    if (cell < 0) return;
    for (int32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
        const Item& curve = items_[listed_[k]];
        if (FarBeyondLimit(qx, qy, curve, query_margin, window, best)) continue;
        if (CurveTree::CurveCouldImprove(qx, qy, curve, query_margin, window, best) &&
            !skip(curve.p.data(), curve.p.data(), curve.extra)) {
            visit(curve);
        }
    }
}

// Most curves listed in a cell lie too far from a given end; this tells so from the squared
// distance to the centre, without the square roots of the full test, and only when the full
// test would say so too: with L = limit + outer + margins, a squared distance beyond
// (L (1 + 1e-6))^2 makes the full test's lower bound (distance - outer - margins, less its
// 1e-14 slack and the rounding of a few operations) exceed the limit, since the 1e-6 L it
// keeps in hand is far more than those errors. Infinite or NaN values never pass.
inline bool CurveGrid::FarBeyondLimit(double qx, double qy, const Item& curve, double query_margin,
                                      const DistanceWindow& window, const EndBest& best) {
    const double limit = best.Limit(window);
    const double reach =
        (limit + curve.extra.outer + curve.extra.margin + query_margin) * (1 + kCellReachSlack);
    const double dx = curve.p[0] - qx, dy = curve.p[1] - qy;
    return dx * dx + dy * dy > reach * reach;
}

}  // namespace g513
