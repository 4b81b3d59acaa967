// The indexed gap search: the same targets, segments and candidate list as the reference
// search, found through spatial indexes instead of scanning every table for every end, so that
// selections of a million elements take seconds. The containment filter and the duplicate test
// of the candidate list are indexed too.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gapfill/candidate_index.h"
#include "gapfill/gap_search.h"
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
    IndexedSearch(const TJGdata& JG, GapBounds bounds, CandidateList& sl);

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

    static void IndexPoints(PointTree& tree, Unindexed& rest, std::vector<PointTree::Item> points);
    void IndexCurves();

    EndBest SearchEnd(const Source& src, double qx, double qy);
    bool Accepts(const Source& src, uint64_t key) const;
    size_t CurveId(uint64_t curve_key) const;
    bool HasCrossings(uint64_t curve_key) const;
    const OfferedPoints& CrossingsOf(const Source& src, uint64_t curve_key);
    OfferedPoints ComputeCrossings(const Source& src, uint64_t curve_key) const;
    // The literal order of offers, for the few sources the index cannot serve.
    EndTarget ScanEnd(const Source& src, double qx, double qy);
    bool HandOver(const Source& src, const EndTarget& first, const EndTarget& second);
    bool Search(const Source& src, bool indexable);
    Source LineSource(int32_t index, int32_t count) const;
    static bool Indexable(const TEntLine& l);
    EndTarget FindEndTarget(const Source& src, bool indexable, bool second_end);
    void SearchAllLineEnds();
    void NewSource();

    const TJGdata& JG_;
    GapBounds bounds_;
    DistanceWindow window_;
    CandidateList& sl_;
    CandidateIndex candidates_;

    PointTree line_ends_;        // ends of target lines
    PointTree folded_arc_ends_;  // ends of open target arcs, at the folded angles
    PointTree stored_arc_ends_;  // the same at the stored angles
    CurveTree curves_;           // target circles and closed arcs
    Unindexed line_rest_, folded_rest_, stored_rest_, curve_rest_;

    // The targets of every line end, searched in the order of the end points in the tree, where
    // consecutive searches touch the same parts of the index, and handed over in line order:
    // per end an index into line_end_targets_, -1 for no segment.
    bool line_ends_searched_ = false;
    std::vector<int32_t> line_end_target_;
    std::vector<std::array<double, 2>> line_end_targets_;

    // Crossings of the current source with each curve, computed once for both ends.
    std::vector<uint32_t> crossing_stamp_;
    std::vector<int32_t> crossing_slot_;
    std::vector<OfferedPoints> crossings_;
    uint32_t source_stamp_ = 0;
};

}  // namespace g513
