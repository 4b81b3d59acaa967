// The reference search: line-end and arc-end gaps found by scanning the whole tables, and the
// containment filter by comparing every pair of candidates.
#include "gapfill/reference_search.h"

#include <cmath>
#include <numbers>

#include "gapfill/arc_sweep.h"
#include "gapfill/candidate_list.h"
#include "geometry/ellipse.h"
#include "geometry/plane.h"
#include "geometry/tolerances.h"

namespace g513 {

namespace {

bool IsTarget(const TEntAttr& att) {
    return (att.Attr & kAttrNotTarget) == 0;
}

// The crossings of the infinite line through the line's ends with a closed arc. A flatness of
// exactly 0 has no curve to cross, so such an arc offers nothing.
int LineClosedArcCross(double x1, double y1, double x2, double y2, const TEntArc& a, double& ax,
                       double& ay, double& bx, double& by) {
    if (std::fabs(a.he - 1) <= kNoLength) {
        return LineCircleCross(x1, y1, x2, y2, a.cx, a.cy, a.cr, ax, ay, bx, by);
    }
    if (a.he == 0) return 0;
    // The tilt is converted with the full double pi here, unlike everywhere else.
    const double tilt = a.ka / 180 * std::numbers::pi;
    return LineEllipseCross(x1, y1, x2, y2, a.cx, a.cy, a.cr, a.he, tilt, ax, ay, bx, by);
}

struct Crossings {
    int n = 0;
    double x[4] = {0, 0, 0, 0};
    double y[4] = {0, 0, 0, 0};
};

Crossings CrossEllipses(double cx1, double cy1, double r1, double he1, double ka1, double cx2,
                        double cy2, double r2, double he2, double ka2) {
    Crossings c;
    c.n = EllipseIntersections(c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], c.x[3], c.y[3], cx1,
                               cy1, r1, he1, ka1, cx2, cy2, r2, he2, ka2);
    return c;
}

}  // namespace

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
    EndPair ends{src.x1, src.y1, src.x2, src.y2, bounds_};

    for (int32_t i = 0; i < count; ++i) {
        const TEntLine& l = JG_.EntLine[i];
        if (i == index || !IsTarget(l.att)) continue;
        ends.OfferPair(l.x1, l.y1, l.x2, l.y2);
    }

    for (const TEntCircle& c : JG_.EntCirc) {
        if (!IsTarget(c.att)) continue;
        double ax = 0, ay = 0, bx = 0, by = 0;
        const int n =
            LineCircleCross(ends.x1, ends.y1, ends.x2, ends.y2, c.cx, c.cy, c.cr, ax, ay, bx, by);
        if (n == 0) continue;
        ends.OfferToBoth(ax, ay);
        if (n == 2) ends.OfferToBoth(bx, by);
    }

    for (const TEntArc& a : JG_.EntArc) {
        if (!IsTarget(a.att)) continue;
        double ax = 0, ay = 0, bx = 0, by = 0;
        if (IsClosedArc(a.sa, a.ea)) {
            const int n = LineClosedArcCross(ends.x1, ends.y1, ends.x2, ends.y2, a, ax, ay, bx, by);
            if (n == 0) continue;
            ends.OfferToBoth(ax, ay);
            if (n == 2) ends.OfferToBoth(bx, by);
        } else {
            // The end points from the folded angles (the arc-end search uses the stored ones).
            ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, NormalizeDeg(a.sa), ax, ay);
            ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, NormalizeDeg(a.ea), bx, by);
            ends.OfferPair(ax, ay, bx, by);
        }
    }

    return HandOver(ends);
}

bool ReferenceSearch::FindArcEndGaps(int32_t index, int32_t count) {
    Advance(progress_, 2);
    const TEntArc& src = JG_.EntArc[index];
    if (IsClosedArc(src.sa, src.ea)) return false;

    double p1x = 0, p1y = 0, p2x = 0, p2y = 0;
    ArcPointAt(src.cx, src.cy, src.cr, src.he, src.ka, src.sa, p1x, p1y);
    ArcPointAt(src.cx, src.cy, src.cr, src.he, src.ka, src.ea, p2x, p2y);
    EndPair ends{p1x, p1y, p2x, p2y, bounds_};
    // The own tilt is folded before conversion; the other arcs' tilts are converted as stored.
    const double tilt = NormalizeDeg(src.ka) * DegToRad;

    auto offer_crossings = [&ends](const Crossings& c) {
        for (int k = 0; k < c.n; ++k) ends.OfferToBoth(c.x[k], c.y[k]);
    };

    for (int32_t i = 0; i < count; ++i) {
        const TEntLine& l = JG_.EntLine[i];
        if (!IsTarget(l.att)) continue;
        ends.OfferPair(l.x1, l.y1, l.x2, l.y2);
    }

    for (const TEntCircle& c : JG_.EntCirc) {
        if (!IsTarget(c.att)) continue;
        offer_crossings(
            CrossEllipses(src.cx, src.cy, src.cr, src.he, tilt, c.cx, c.cy, c.cr, 1, 0));
    }

    for (int32_t i = 0; i < JG_.EntArcN(); ++i) {
        const TEntArc& o = JG_.EntArc[i];
        if (i == index || !IsTarget(o.att)) continue;
        if (IsClosedArc(o.sa, o.ea)) {
            offer_crossings(CrossEllipses(src.cx, src.cy, src.cr, src.he, tilt, o.cx, o.cy, o.cr,
                                          o.he, o.ka * DegToRad));
        } else {
            double q1x = 0, q1y = 0, q2x = 0, q2y = 0;
            ArcPointAt(o.cx, o.cy, o.cr, o.he, o.ka, o.sa, q1x, q1y);
            ArcPointAt(o.cx, o.cy, o.cr, o.he, o.ka, o.ea, q2x, q2y);
            ends.OfferPair(q1x, q1y, q2x, q2y);
        }
    }

    return HandOver(ends);
}

std::vector<bool> ReferenceSearch::UncontainedCandidates() const {
    return ReferenceUncontained(sl_);
}

std::vector<bool> ReferenceUncontained(const CandidateList& sl) {
    std::vector<bool> keep(sl.size(), true);
    for (size_t k = 0; k < sl.size(); ++k) {
        const T2pField& s = sl[k];
        for (size_t l = 0; l < sl.size(); ++l) {
            if (l == k) continue;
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
