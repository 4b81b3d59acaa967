// The reference search: line-end and arc-end gaps found by scanning the whole tables, and the
// containment filter by comparing every pair of candidates.
#include "gapfill/reference_search.h"

#include "gapfill/arc_sweep.h"
#include "gapfill/candidate_list.h"
#include "gapfill/target_offers.h"
#include "geometry/ellipse.h"
#include "geometry/plane.h"

namespace g513 {

// For one line or arc at a time, both ends are offered points from the drawing's lines, circles
// and arcs, and HandOver turns what the pair has gathered into gap lines in the shared list sl_.
// Elements with ends offer those ends; circles and closed arcs offer their crossings with the
// source's line or ellipse. The filter reads the same list, so it covers just the candidates added
// before it is called.
bool ReferenceSearch::HandOver(const EndPair& ends) {
    bool handed = false;
    if (HasGapSegment(ends.first)) {
        AddGapLine(sl_, ends.x1, ends.y1, ends.first.x, ends.first.y);
        handed = true;
    }
    if (HasGapSegment(ends.second)) {
        AddGapLine(sl_, ends.x2, ends.y2, ends.second.x, ends.second.y);
        handed = true;
    }
    return handed;
}

bool ReferenceSearch::FindLineEndGaps(int32_t index, int32_t count) {
    Advance(progress_, 2);
    const TEntLine& src = JG_.EntLine[index];
    EndPair ends{src.x1, src.y1, src.x2, src.y2, window_};

    for (int32_t i = 0; i < count; ++i) {
        const TEntLine& l = JG_.EntLine[i];
        // Without the index test the line would be offered its own two ends as targets.
        if (i == index || !IsGapTarget(l.att)) continue;
        ends.OfferPair(l.x1, l.y1, l.x2, l.y2);
    }

    for (const TEntCircle& c : JG_.EntCirc) {
        if (!IsGapTarget(c.att)) continue;
        ends.OfferCrossings(LineCrossings(ends.x1, ends.y1, ends.x2, ends.y2, c));
    }

    for (const TEntArc& a : JG_.EntArc) {
        if (!IsGapTarget(a.att)) continue;
        if (IsClosedArc(a.sa, a.ea)) {
            ends.OfferCrossings(LineCrossings(ends.x1, ends.y1, ends.x2, ends.y2, a));
        } else {
            const EndPoints p = ArcEnds(a, true);
            ends.OfferPair(p.x1, p.y1, p.x2, p.y2);
        }
    }

    return HandOver(ends);
}

bool ReferenceSearch::FindArcEndGaps(int32_t index, int32_t count) {
    // Counted before the closed-arc return, so that progress also moves for arcs that have no ends
    // to search.
    Advance(progress_, 2);
    const TEntArc& src = JG_.EntArc[index];
    if (IsClosedArc(src.sa, src.ea)) return false;

    const EndPoints own = ArcEnds(src, false);
    EndPair ends{own.x1, own.y1, own.x2, own.y2, window_};
    const Ellipse curve = SearchedArcEllipse(src);

    for (int32_t i = 0; i < count; ++i) {
        const TEntLine& l = JG_.EntLine[i];
        if (!IsGapTarget(l.att)) continue;
        ends.OfferPair(l.x1, l.y1, l.x2, l.y2);
    }

    for (const TEntCircle& c : JG_.EntCirc) {
        if (!IsGapTarget(c.att)) continue;
        ends.OfferCrossings(EllipseIntersections(curve, TargetEllipse(c)));
    }

    // Here `count` bounds the line table, so the arcs need their own bound.
    for (int32_t i = 0; i < JG_.EntArcN(); ++i) {
        const TEntArc& o = JG_.EntArc[i];
        if (i == index || !IsGapTarget(o.att)) continue;
        if (IsClosedArc(o.sa, o.ea)) {
            ends.OfferCrossings(EllipseIntersections(curve, TargetEllipse(o)));
        } else {
            const EndPoints p = ArcEnds(o, false);
            ends.OfferPair(p.x1, p.y1, p.x2, p.y2);
        }
    }

    return HandOver(ends);
}

std::vector<bool> ReferenceSearch::UncontainedCandidates() const {
    return ReferenceUncontained(sl_);
}

// Compares ordered pairs, so the time grows with the square of the list, though a candidate's scan
// stops at the first match.
std::vector<bool> ReferenceUncontained(const CandidateList& sl) {
    std::vector<bool> keep(sl.size(), true);
    for (size_t k = 0; k < sl.size(); ++k) {
        const T2pField& s = sl[k];
        for (size_t l = 0; l < sl.size(); ++l) {
            if (l == k) continue;
            // The candidate dropped is s, the one holding both ends of another: a segment from 0
            // to 10 goes when one from 2 to 5 lies on it. The test never looks at `keep`, so a
            // dropped candidate can still rule out others and the list's order does not affect the
            // result.
            if (PointOnSegment(s.x1, s.y1, s.x2, s.y2, sl[l].x1, sl[l].y1) > 0 &&
                PointOnSegment(s.x1, s.y1, s.x2, s.y2, sl[l].x2, sl[l].y2) > 0) {
                keep[k] = false;
                break;
            }
        }
    }
    return keep;
}

}  // namespace g513
