// SPDX-License-Identifier: MIT
// The best target found so far for each end of a line or an arc, the one rule by which a point
// is offered to an end, and the orders of offers. Every search, whatever its strategy, offers
// through OfferTarget, so that the bounds, their slack and the tie rule cannot drift apart between
// searches.
#pragma once

#include <cmath>
#include <limits>

#include "gapfill/gap_types.h"
#include "geometry/crossings.h"
#include "geometry/plane.h"
#include "geometry/tolerances.h"

namespace g513 {

struct EndTarget {
    bool found = false;
    double dist = 0;
    double x = 0, y = 0;
};

// The distances an offer must have to pass the bounds, with their slack. A NaN bound lets
// nothing pass (every comparison with it is false), so the window is then empty; an undefined
// distance (NaN) never passes either.
struct DistanceWindow {
    double lo, hi;
    explicit DistanceWindow(const GapBounds& b)
        : lo(b.shortest - kGapSlack), hi(b.longest + kGapSlack) {
        if (std::isnan(lo) || std::isnan(hi)) {
            lo = std::numeric_limits<double>::infinity();
            hi = -std::numeric_limits<double>::infinity();
        }
    }
    bool Holds(double d) const { return d >= lo && d <= hi; }
};

// Offers the point (px, py) to the end (ex, ey). It becomes the end's target when its distance
// lies within the bounds and is strictly below the best so far: among equally near points the
// one offered first stays, which makes the order of offers part of the result.
inline void OfferTarget(EndTarget& end, double ex, double ey, double px, double py,
                        const DistanceWindow& window) {
    const double d = Distance(ex, ey, px, py);
    if (!window.Holds(d) || (end.found && !(d < end.dist))) return;
    end.found = true;
    end.dist = d;
    end.x = px;
    end.y = py;
}

// The two ends of the searched line or arc with their targets, and the orders in which the
// points of one entity are offered to them.
struct EndPair {
    EndPair(double ax1, double ay1, double ax2, double ay2, const DistanceWindow& w)
        : x1(ax1), y1(ay1), x2(ax2), y2(ay2), window(w) {}

    void OfferToFirst(double px, double py) { OfferTarget(first, x1, y1, px, py, window); }
    void OfferToSecond(double px, double py) { OfferTarget(second, x2, y2, px, py, window); }
    // A crossing: to the first end, then to the second.
    void OfferToBoth(double px, double py) {
        OfferToFirst(px, py);
        OfferToSecond(px, py);
    }
    // Crossings with a curve, each in turn to both ends.
    void OfferCrossings(const Crossings& c) {
        for (int k = 0; k < c.n; ++k) OfferToBoth(c.x[k], c.y[k]);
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
    DistanceWindow window;
    EndTarget first, second;
};

// True when the end's target makes a segment: an end that touches its target gets none.
inline bool HasGapSegment(const EndTarget& end) {
    return end.found && end.dist > kGapSlack;
}

}  // namespace g513
