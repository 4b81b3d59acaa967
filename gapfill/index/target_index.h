// SPDX-License-Identifier: MIT
// The indexes of the indexed search, built once over the element tables: the ends of the target
// lines, the ends of the open target arcs (at their folded and at their stored angles), and the
// circles and closed arcs to cross, each in a grid where the longest gap is short and in a k-d
// tree otherwise. What an index cannot hold (infinite or NaN places, curves whose crossings it
// cannot bound) is kept aside, for every search to visit.
#pragma once

#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "gapfill/gap_types.h"
#include "gapfill/index/curve_grid.h"
#include "gapfill/index/point_grid.h"
#include "gapfill/index/target_tree.h"
#include "gapfill/progress.h"
#include "gapfill/search/end_best.h"
#include "geometry/tolerances.h"

namespace g513 {

// Beyond kIndexedMagnitude (or below kIndexedFlattest for a flatness) the crossing routines may
// overflow and the rings' margins would not hold; such curves and sources are not indexed.
inline bool Moderate(double v) {
    return std::isfinite(v) && std::fabs(v) <= kIndexedMagnitude;
}

inline bool ModeratePositive(double v, double at_least) {
    return Moderate(v) && v >= at_least;
}

// Whether the index can serve a search from the ends of this line: no infinite, NaN or huge
// coordinate.
inline bool IndexableLine(const TEntLine& l) {
    return Moderate(l.x1) && Moderate(l.y1) && Moderate(l.x2) && Moderate(l.y2);
}

class TargetIndex {
  public:
    // Points that cannot be indexed (infinite or NaN coordinates) and curves whose crossings the
    // index cannot bound (degenerate or huge); every search visits them.
    struct Unindexed {
        std::vector<PointTree::Item> points;
        std::vector<uint64_t> curves;
    };

    // Point targets in a grid where the longest gap is short enough for one to pay, else in a
    // tree.
    struct PointTargets {
        std::optional<PointGrid> grid;
        PointTree tree;
        const std::vector<PointTree::Item>& items() const {
            return grid ? grid->items() : tree.items();
        }
    };

    // Builds the indexes, its three parts on up to three threads, reporting to `progress` (when
    // given). The tables must outlive it.
    TargetIndex(ElementTables tables, const DistanceWindow& window, ProgressMeter* progress);

    const PointTargets& line_ends() const { return line_ends_; }
    const PointTargets& folded_arc_ends() const { return folded_arc_ends_; }
    const PointTargets& stored_arc_ends() const { return stored_arc_ends_; }
    const Unindexed& line_rest() const { return line_rest_; }
    const Unindexed& folded_rest() const { return folded_rest_; }
    const Unindexed& stored_rest() const { return stored_rest_; }
    const Unindexed& curve_rest() const { return curve_rest_; }
    // Whether any curve is there to be crossed.
    bool HasCurves() const {
        return curve_grid_.has_value() || !curves_.empty() || !curve_rest_.curves.empty();
    }
    // IndexableLine of line `i`, noted while the index was built.
    bool LineIndexable(int32_t i) const { return indexable_lines_[i] != 0; }

    // Calls visit(curve) for every indexed curve that could still change `best` of the end
    // (qx, qy), whose own crossings' margin is query_margin.
    // skip(lo, hi, ring) may drop groups of curves that cannot change `best` (see NoCurveSkip).
    template <class Visit, class Skip = NoCurveSkip>
    void SearchCurves(double qx, double qy, double query_margin, const EndBest& best, Visit&& visit,
                      const Skip& skip = {}) const;

  private:
    void IndexPoints(PointTargets& targets, Unindexed& rest,
                     std::vector<PointTree::Item> points) const;
    void IndexLineEnds();
    void IndexArcEnds();
    void IndexCurves();
    int32_t LineCount() const { return static_cast<int32_t>(tables_.lines.size()); }
    int32_t ArcCount() const { return static_cast<int32_t>(tables_.arcs.size()); }
    int32_t CircleCount() const { return static_cast<int32_t>(tables_.circles.size()); }

    ElementTables tables_;
    DistanceWindow window_;
    PointTargets line_ends_;        // ends of target lines
    PointTargets folded_arc_ends_;  // ends of open target arcs, at the folded angles
    PointTargets stored_arc_ends_;  // the same at the stored angles
    // Target circles and closed arcs: in a grid where the longest gap is short, with the large
    // ones in curves_; else all in curves_. Beside a grid, every curve in all_curves_ too, for
    // the rare end whose own margin the grid does not serve, built when first needed.
    std::optional<CurveGrid> curve_grid_;
    CurveTree curves_;
    mutable std::once_flag all_curves_built_;
    mutable CurveTree all_curves_;
    Unindexed line_rest_, folded_rest_, stored_rest_, curve_rest_;
    std::vector<uint8_t> indexable_lines_;
};

template <class Visit, class Skip>
void TargetIndex::SearchCurves(double qx, double qy, double query_margin, const EndBest& best,
                               Visit&& visit, const Skip& skip) const {
    if (!curve_grid_) {
        curves_.Search(qx, qy, query_margin, window_, best, visit, skip);
        return;
    }
    if (query_margin <= curve_grid_->allowance()) {
        curve_grid_->Search(qx, qy, query_margin, window_, best, visit, skip);
        curves_.Search(qx, qy, query_margin, window_, best, visit, skip);
        return;
    }
    std::call_once(all_curves_built_, [&] {
        std::vector<CurveTree::Item> all = curve_grid_->items();
        all.insert(all.end(), curves_.items().begin(), curves_.items().end());
        all_curves_ = CurveTree(std::move(all));
    });
    all_curves_.Search(qx, qy, query_margin, window_, best, visit, skip);
}

}  // namespace g513
