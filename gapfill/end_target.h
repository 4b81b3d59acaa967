// The best target found so far for each end of a line or an arc, the one rule by which a point
// is offered to an end, and the orders of offers. Every search, whatever its strategy, offers
// through OfferTarget, so that the bounds, their slack and the tie rule cannot drift apart between
// searches.
#pragma once

#include "geometry/plane.h"

namespace g513 {

// Slack on both bounds, and the length at or below which a found gap gets no segment.
inline constexpr double kGapSlack = 1e-12;

// The shortest and the longest gap to fill, in the coordinates' own units.
struct GapBounds {
    double ll1 = 0;
    double ll2 = 0;
};

struct EndTarget {
    bool found = false;
    double dist = 0;
    double x = 0, y = 0;
};

// Whether a distance passes the bounds, with their slack. Written so that an undefined
// distance (NaN) never does.
inline bool WithinGapBounds(double d, const GapBounds& bounds) {
    return d >= bounds.ll1 - kGapSlack && d <= bounds.ll2 + kGapSlack;
}

// Offers the point (px, py) to the end (ex, ey). It becomes the end's target when its distance
// lies within the bounds and is strictly below the best so far: among equally near points the
// one offered first stays, which makes the order of offers part of the result.
inline void OfferTarget(EndTarget& end, double ex, double ey, double px, double py,
                        const GapBounds& bounds) {
    const double d = Distance(ex, ey, px, py);
    if (!WithinGapBounds(d, bounds) || (end.found && !(d < end.dist))) return;
    end.found = true;
    end.dist = d;
    end.x = px;
    end.y = py;
}

// The two ends of the searched line or arc with their targets, and the orders in which the
// points of one entity are offered to them.
struct EndPair {
    EndPair(double ax1, double ay1, double ax2, double ay2, const GapBounds& b)
        : x1(ax1), y1(ay1), x2(ax2), y2(ay2), bounds(b) {}

    void OfferToFirst(double px, double py) { OfferTarget(first, x1, y1, px, py, bounds); }
    void OfferToSecond(double px, double py) { OfferTarget(second, x2, y2, px, py, bounds); }
    // A crossing: to the first end, then to the second.
    void OfferToBoth(double px, double py) {
        OfferToFirst(px, py);
        OfferToSecond(px, py);
    }
    // The two end points of another line or open arc: both to the first end, then both to the
    // second.
    void OfferPair(double ax, double ay, double bx, double by) {
        OfferToFirst(ax, ay);
        OfferToFirst(bx, by);
        OfferToSecond(ax, ay);
        OfferToSecond(bx, by);
    }

    double x1, y1, x2, y2;
    GapBounds bounds;
    EndTarget first, second;
};

// True when the end's target makes a segment: an end that touches its target gets none.
inline bool HasGapSegment(const EndTarget& end) {
    return end.found && end.dist > kGapSlack;
}

}  // namespace g513
