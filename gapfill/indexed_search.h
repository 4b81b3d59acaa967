// The indexed gap search: the same targets as the reference search, found through spatial
// indexes instead of scanning every table for every end, so that selections of a million
// elements take seconds.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "gapfill/curve_grid.h"
#include "gapfill/gap_search.h"
#include "gapfill/point_grid.h"
#include "gapfill/target_tree.h"
#include "geometry/crossings.h"
#include "geometry/ellipse.h"

namespace g513 {

class IndexedSearch final : public GapSearch {
  public:
    // Builds the indexes on every hardware thread.
    IndexedSearch(ElementTables tables, GapBounds bounds, ProgressMeter* progress = nullptr);

    // Searches the ends of the lines, then those of the arcs, each on every hardware thread.
    EndTargets SearchEveryEnd() const override;

  private:
    // The entity being searched from: its two ends, and what its crossings depend on.
    struct Source {
        bool is_arc;
        int32_t index;
        double x1, y1, x2, y2;  // the two ends
        Ellipse curve{};        // an arc's own curve, whose crossings it offers
    };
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

    void IndexPoints(PointTargets& targets, Unindexed& rest,
                     std::vector<PointTree::Item> points) const;
    void IndexLineEnds();
    void IndexArcEnds();
    void IndexCurves();

    // Crossings of the current source with each curve, computed once per source: for both ends
    // of an arc; for the one end of a line searched ahead. One per thread of searches.
    class CrossingCache {
      public:
        explicit CrossingCache(size_t curves) : stamp_(curves, 0), slot_(curves, 0) {}
        void NewSource();
        const Crossings* Find(size_t curve) const;
        const Crossings& Add(size_t curve, const Crossings& points);

      private:
        std::vector<uint32_t> stamp_;
        std::vector<int32_t> slot_;
        std::vector<Crossings> points_;
        uint32_t source_ = 0;
    };

    EndBest SearchEnd(const Source& src, double qx, double qy, CrossingCache& cache) const;
    // Where a search of point targets offers them: to the best of one end, only what its
    // source may take (shared null); or to the best two of the ends of lines at one place.
    struct PointOffers {
        const Source* src;
        EndBest* best;
        SharedEndBest* shared;
    };
    // Offers every point target (end of a line, or of an open arc at the angles the kind of
    // source uses) that could still change `prune` of the end (qx, qy).
    void SearchPointTargets(double qx, double qy, const EndBest& prune,
                            const PointOffers& to) const;
    // Offers the crossings of the source with every curve that could still change `best`.
    void OfferCrossings(const Source& src, double qx, double qy, CrossingCache& cache,
                        EndBest& best) const;
    template <class Visit>
    void SearchCurves(double qx, double qy, double query_margin, const EndBest& best,
                      Visit&& visit) const;
    bool Accepts(const Source& src, uint64_t key) const;
    size_t CurveId(uint64_t curve_key) const;
    size_t CurveCount() const;
    const Crossings& CrossingsOf(const Source& src, uint64_t curve_key, CrossingCache& cache) const;
    Crossings ComputeCrossings(const Source& src, uint64_t curve_key) const;
    // The literal order of offers, for the few sources the index cannot serve.
    EndTarget ScanEnd(const Source& src, double qx, double qy, CrossingCache& cache) const;
    Source LineSource(int32_t index) const;
    Source ArcSource(int32_t index) const;
    static bool Indexable(const TEntLine& l);
    bool Indexable(const Source& arc) const;
    EndTarget FindEndTarget(const Source& src, bool indexable, bool second_end,
                            CrossingCache& cache) const;
    void SearchAllLineEnds(EndTargets& targets) const;
    void SearchLineEndsAtOnePlace(const uint32_t* ends, size_t n, int worker, CrossingCache& cache,
                                  EndTargets& targets) const;
    void SearchAllArcEnds(EndTargets& targets) const;
    int32_t LineCount() const { return static_cast<int32_t>(tables_.lines.size()); }
    int32_t ArcCount() const { return static_cast<int32_t>(tables_.arcs.size()); }
    int32_t CircleCount() const { return static_cast<int32_t>(tables_.circles.size()); }

    ElementTables tables_;
    DistanceWindow window_;
    ProgressMeter* progress_;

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
};

}  // namespace g513
