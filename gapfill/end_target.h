// The best target found so far for one end of a line or an arc, and the one rule by which a
// point is offered to it. Every search, whatever its strategy, offers through OfferTarget, so
// that the bounds, their slack and the tie rule cannot drift apart between searches.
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

// Offers the point (px, py) to the end (ex, ey). It becomes the end's target when its distance
// lies within the bounds and is strictly below the best so far: among equally near points the
// one offered first stays, which makes the order of offers part of the result.
inline void OfferTarget(EndTarget& end, double ex, double ey, double px, double py,
                        const GapBounds& bounds) {
    const double d = Distance(ex, ey, px, py);
    if (d < bounds.ll1 - kGapSlack || d > bounds.ll2 + kGapSlack) return;
    if (end.found && !(d < end.dist)) return;
    end.found = true;
    end.dist = d;
    end.x = px;
    end.y = py;
}

// True when the end's target makes a segment: an end that touches its target gets none.
inline bool HasGapSegment(const EndTarget& end) {
    return end.found && end.dist > kGapSlack;
}

}  // namespace g513
