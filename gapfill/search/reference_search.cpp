// SPDX-License-Identifier: MIT
// The reference search: line-end and arc-end gaps found by scanning the whole tables, and the
// containment filter by comparing every pair of candidates.
#include "gapfill/search/reference_search.h"

#include "gapfill/arc_sweep.h"
#include "gapfill/search/target_offers.h"
#include "geometry/ellipse.h"
#include "geometry/plane.h"

namespace g513 {

// Searches on the calling thread alone, recording everything as worker 0. Each line or open arc is
// compared with the whole tables in one walk that serves both its ends, and the resulting pair is
// recorded under two consecutive end numbers. The lines must be finished before the callback runs,
// and the arcs wait until it returns.
EndTargets ReferenceSearch::SearchEveryEnd(const LineEndsFound& lines_found, ScanCounts*) const {
    EndTargets targets(tables_.lines.size(), tables_.arcs.size());
    BeginPhase(progress_, WorkPhase::searching, 2 * (targets.lines() + targets.arcs()));
    auto record = [&targets](size_t first_end, const EndPair& ends) {
        targets.Record(first_end, 0, ends.first);
        targets.Record(first_end + 1, 0, ends.second);
    };
    for (size_t i = 0; i < tables_.lines.size(); ++i) {
        Advance(progress_, 2);
        record(EndTargets::LineEnd(i, 0), SearchLineEnds(i));
    }
    if (lines_found) lines_found(targets);
    for (size_t k = 0; k < tables_.arcs.size(); ++k) {
        Advance(progress_, 2);
        const TEntArc& a = tables_.arcs[k];
        // A closed arc records nothing, yet it has advanced the meter by 2, because the total
        // counts two ends for every arc.
        if (!IsClosedArc(a.sa, a.ea)) record(targets.ArcEnd(k, 0), SearchArcEnds(k));
    }
    return targets;
}

EndPair ReferenceSearch::SearchLineEnds(size_t index) const {
    const TEntLine& src = tables_.lines[index];
    EndPair ends{src.x1, src.y1, src.x2, src.y2, window_};

    for (size_t i = 0; i < tables_.lines.size(); ++i) {
        const TEntLine& l = tables_.lines[i];
        // A line is left out by its index, not its coordinates, so another line at the same place
        // still offers its ends.
        if (i == index || !IsGapTarget(l.att)) continue;
        ends.OfferPair(l.x1, l.y1, l.x2, l.y2);
    }

    for (const TEntCircle& c : tables_.circles) {
        if (!IsGapTarget(c.att)) continue;
        // The crossings belong to the infinite line, so they are worked out once and offered to
        // both ends.
        ends.OfferCrossings(LineCrossings(ends.x1, ends.y1, ends.x2, ends.y2, c));
    }

    for (const TEntArc& a : tables_.arcs) {
        if (!IsGapTarget(a.att)) continue;
        if (IsClosedArc(a.sa, a.ea)) {
            ends.OfferCrossings(LineCrossings(ends.x1, ends.y1, ends.x2, ends.y2, a));
        } else {
            const EndPoints p = ArcEnds(a, true);
            ends.OfferPair(p.x1, p.y1, p.x2, p.y2);
        }
    }
    return ends;
}

EndPair ReferenceSearch::SearchArcEnds(size_t index) const {
    const TEntArc& src = tables_.arcs[index];
    const EndPoints own = ArcEnds(src, false);
    EndPair ends{own.x1, own.y1, own.x2, own.y2, window_};
    // TargetEllipse would not do for the searched arc, since it leaves the tilt unfolded.
    const Ellipse curve = SearchedArcEllipse(src);

    for (const TEntLine& l : tables_.lines) {
        if (!IsGapTarget(l.att)) continue;
        ends.OfferPair(l.x1, l.y1, l.x2, l.y2);
    }

    for (const TEntCircle& c : tables_.circles) {
        if (!IsGapTarget(c.att)) continue;
        ends.OfferCrossings(EllipseIntersections(curve, TargetEllipse(c)));
    }

    for (size_t i = 0; i < tables_.arcs.size(); ++i) {
        const TEntArc& o = tables_.arcs[i];
        if (i == index || !IsGapTarget(o.att)) continue;
        if (IsClosedArc(o.sa, o.ea)) {
            ends.OfferCrossings(EllipseIntersections(curve, TargetEllipse(o)));
        } else {
            const EndPoints p = ArcEnds(o, false);
            ends.OfferPair(p.x1, p.y1, p.x2, p.y2);
        }
    }
    return ends;
}

// Compares each candidate with the full list, dropped ones included, so the flags do not depend on
// the order. With candidates 0 to 10, 2 to 8 and 3 to 5 on one line, only the last is kept.
std::vector<bool> ReferenceUncontained(const CandidateList& sl) {
    std::vector<bool> keep(sl.size(), true);
    for (size_t k = 0; k < sl.size(); ++k) {
        const T2pField& s = sl[k];
        for (size_t l = 0; l < sl.size(); ++l) {
            if (l == k) continue;
            // Both ends must lie on the candidate; one that merely overlaps it does not drop it.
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
