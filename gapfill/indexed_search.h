// The indexed gap search: the same targets, segments and candidate list as the reference
// search, found through spatial indexes instead of scanning every table for every end, so that
// selections of a million elements take seconds. The containment filter and the duplicate test
// of the candidate list are indexed too.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "gapfill/candidate_index.h"
#include "gapfill/curve_grid.h"
#include "gapfill/gap_search.h"
#include "gapfill/parallel_chunks.h"
#include "gapfill/point_grid.h"
#include "gapfill/target_tree.h"

namespace g513 {

// Up to four points that one entity offers to an end, in the order of its offers.
struct OfferedPoints {
    int n = 0;
    double x[4] = {0, 0, 0, 0};
    double y[4] = {0, 0, 0, 0};
};

class IndexedSearch final : public GapSearch {
  public:
    IndexedSearch(const TJGdata& JG, GapBounds bounds, CandidateList& sl,
                  ProgressMeter* progress = nullptr);

    bool FindLineEndGaps(int32_t index, int32_t count) override;
    bool FindArcEndGaps(int32_t index, int32_t count) override;
    std::vector<bool> UncontainedCandidates() const override;

  private:
    // The entity being searched from: its two ends, and what its crossings depend on.
    struct Source {
        bool is_arc;
        int32_t index, count;
        double x1, y1, x2, y2;  // the two ends
        double tilt = 0;        // the arc's own folded tilt in radians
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
        const OfferedPoints* Find(size_t curve) const;
        const OfferedPoints& Add(size_t curve, const OfferedPoints& points);

      private:
        std::vector<uint32_t> stamp_;
        std::vector<int32_t> slot_;
        std::vector<OfferedPoints> points_;
        uint32_t source_ = 0;
    };

    // The segments found from every end of one table, searched ahead on all hardware threads
    // and handed over in the table's order: per end -1 for no segment, else the worker that
    // found it and the place in that worker's list of targets.
    struct EndTargets {
        bool searched = false;
        std::vector<int64_t> slot;
        std::vector<std::vector<std::array<double, 2>>> found;  // per worker

        void Reset(size_t ends, int workers);
        void Record(size_t end, int worker, const EndTarget& t);
        const std::array<double, 2>* At(size_t end) const;
        size_t Count() const;  // the ends with a segment
        void Prefetch(size_t end) const;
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
    template <class Visit, class Skip = NoCurveSkip>
    void SearchCurves(double qx, double qy, double query_margin, const EndBest& best, Visit&& visit,
                      const Skip& skip = {}) const;
    bool Accepts(const Source& src, uint64_t key) const;
    size_t CurveId(uint64_t curve_key) const;
    size_t CurveCount() const;
    const OfferedPoints& CrossingsOf(const Source& src, uint64_t curve_key,
                                     CrossingCache& cache) const;
    OfferedPoints ComputeCrossings(const Source& src, uint64_t curve_key) const;
    // The literal order of offers, for the few sources the index cannot serve.
    EndTarget ScanEnd(const Source& src, double qx, double qy, CrossingCache& cache) const;
    bool HandOver(const Source& src, const EndTarget& first, const EndTarget& second);
    bool HandOver(const Source& src, const EndTargets& targets, size_t first_end);
    void PrefetchLineHandOver(int32_t index) const;
    Source LineSource(int32_t index, int32_t count) const;
    Source ArcSource(int32_t index, int32_t count) const;
    static bool Indexable(const TEntLine& l);
    bool Indexable(const Source& arc) const;
    EndTarget FindEndTarget(const Source& src, bool indexable, bool second_end,
                            CrossingCache& cache) const;
    void SearchAllLineEnds();
    void SearchLineEndsAtOnePlace(const uint32_t* ends, size_t n, int worker, CrossingCache& cache);
    // The arc ends are searched on the other threads while this one hands over the lines'
    // segments; this thread joins in when the first arc's segments are asked for.
    void StartArcEndSearch();
    void FinishArcEndSearch();

    const TJGdata& JG_;
    GapBounds bounds_;
    DistanceWindow window_;
    CandidateList& sl_;
    ProgressMeter* progress_;
    CandidateIndex candidates_;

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

    EndTargets line_end_targets_;  // searched in the index's order of the end points
    EndTargets arc_end_targets_;
    // For the searches made one at a time (another count of target lines than the table's).
    CrossingCache crossings_;

    std::vector<CrossingCache> arc_caches_;  // one per worker of the arc-end search
    // Last, so that it is destroyed first: its workers use the members above.
    std::unique_ptr<BackgroundChunks> arc_search_;
};

}  // namespace g513
