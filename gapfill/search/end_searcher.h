// SPDX-License-Identifier: MIT
// The search of one end through the indexes of TargetIndex: the same target as the literal
// search gives it. Each target found computes its points with the same routines and arguments as
// the reference search (or, for two ellipses, with a quicker scan that gives the same bits), so
// distances agree to the bit, and the best target is the smallest (distance, key) pair, which is
// what the literal order gives (gapfill/end_best.h). Targets the indexes cannot bound are
// visited by every search, and a source with infinite, NaN or huge values is searched in the
// literal order instead. The searcher is const and shared by every thread; each thread brings
// its own CrossingCache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gapfill/gap_types.h"
#include "gapfill/index/target_index.h"
#include "gapfill/search/end_best.h"
#include "gapfill/search/end_target.h"
#include "gapfill/search/end_targets.h"
#include "geometry/crossings.h"
#include "geometry/ellipse.h"

namespace g513 {

class EndSearcher {
  public:
    // The element being searched from: its two ends, and what its crossings depend on.
    struct Source {
        bool is_arc;
        int32_t index;
        double x1, y1, x2, y2;  // the two ends
        Ellipse curve{};        // an arc's own curve, whose crossings it offers
    };

    // Crossings of the current source with each curve, computed once per source: for both ends
    // of an arc; for the one end of a line searched ahead. One per thread of searches, which
    // also counts that thread's ellipse scans.
    class CrossingCache {
      public:
        explicit CrossingCache(size_t curves)
            : stamp_(curves, 0), slot_(curves, 0), scan_(curves, Scan::none) {}
        void NewSource();
        const Crossings* Find(size_t curve) const;
        // `scanned`: the points come from an ellipse scan.
        const Crossings& Add(size_t curve, const Crossings& points, bool scanned);
        // One of the curve's points, already added, lay within the window of an end it was
        // offered to: its scan counts as offering, once.
        void NoteOffered(size_t curve);
        ScanCounts& counts() { return counts_; }
        const ScanCounts& counts() const { return counts_; }

      private:
        enum class Scan : uint8_t { none, run, offering };
        std::vector<uint32_t> stamp_;
        std::vector<int32_t> slot_;
        std::vector<Crossings> points_;
        std::vector<Scan> scan_;  // per curve, valid where stamp_ is the source's
        uint32_t source_ = 0;
        ScanCounts counts_;
    };

    // The tables and the index must outlive it.
    EndSearcher(ElementTables tables, const DistanceWindow& window, const TargetIndex& index)
        : tables_(tables), window_(window), index_(index) {}

    Source LineSource(int32_t index) const;
    // The source of the end (x, y) of line `index` with that end in the place of both: where no
    // curve is there to be crossed, the line's other end takes no part in a search from this
    // one, and the line table need not be read.
    Source LineEndAlone(int32_t index, double x, double y) const;
    Source ArcSource(int32_t index) const;
    // Whether the index can serve a source: no infinite, NaN or huge values.
    static bool Indexable(const TEntLine& l);
    bool Indexable(const Source& arc) const;
    // The curves a CrossingCache must have room for.
    size_t CurveCount() const;

    // The target of the source's first or second end: through the indexes where `indexable`,
    // else in the literal order.
    EndTarget FindEndTarget(const Source& src, bool indexable, bool second_end,
                            CrossingCache& cache) const;

    // Records the targets of `n` ends of lines at one place (line-end numbers, as EndTargets
    // numbers them) for `worker`.
    void SearchLineEndsAtOnePlace(const uint32_t* ends, size_t n, int worker, CrossingCache& cache,
                                  EndTargets& targets) const;

  private:
    using Unindexed = TargetIndex::Unindexed;
    using PointTargets = TargetIndex::PointTargets;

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
    // The steps of OfferCrossings: the query's margin, and the search of the curves for a line
    // and for an arc.
    static double QueryMargin(const Source& src, double qx, double qy);
    template <class OfferCurve>
    void OfferLineCrossings(const Source& src, double qx, double qy, double query_margin,
                            const EndBest& best, const OfferCurve& offer_curve) const;
    template <class OfferCurve>
    void OfferArcCrossings(const Source& src, double qx, double qy, double query_margin,
                           CrossingCache& cache, const EndBest& best,
                           const OfferCurve& offer_curve) const;
    bool Accepts(const Source& src, uint64_t key) const;
    size_t CurveId(uint64_t curve_key) const;
    const Crossings& CrossingsOf(const Source& src, uint64_t curve_key, CrossingCache& cache) const;
    // `scanned` is set when the crossings took an ellipse scan.
    Crossings ComputeCrossings(const Source& src, uint64_t curve_key, bool& scanned) const;
    // The counts of an arc's search: the curve's scan offers when one of its crossings `p` lies
    // within the window of the end (qx, qy); a target won by a crossing is one of a curve's.
    void NoteOffered(double qx, double qy, uint64_t curve_key, const Crossings& p,
                     CrossingCache& cache) const;
    bool IsCrossingKey(uint64_t key) const;
    // The literal order of offers, for the few sources the index cannot serve.
    EndTarget ScanEnd(const Source& src, double qx, double qy, CrossingCache& cache) const;
    int32_t LineCount() const { return static_cast<int32_t>(tables_.lines.size()); }
    int32_t ArcCount() const { return static_cast<int32_t>(tables_.arcs.size()); }
    int32_t CircleCount() const { return static_cast<int32_t>(tables_.circles.size()); }

    ElementTables tables_;
    DistanceWindow window_;
    const TargetIndex& index_;
};

}  // namespace g513
