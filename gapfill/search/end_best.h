// SPDX-License-Identifier: MIT
// The best target of one end for a search that visits the offers in any order. The literal
// search keeps the first offer of the smallest distance in its fixed order of offers; giving
// every offer its position in that order as a key (element_key.h), the same target is the smallest
// (distance, key) pair, whatever the order of the visits.
#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>

#include "gapfill/element_key.h"
#include "gapfill/search/end_target.h"
#include "geometry/crossings.h"
#include "geometry/plane.h"

namespace g513 {

struct EndBest {
    bool found = false;
    double dist = 0;
    uint64_t key = 0;
    double x = 0, y = 0;

    EndTarget Target() const { return EndTarget{found, dist, x, y}; }

    // The largest distance an offer may have and still change this best: the best so far, or
    // the longest gap while there is none. A search prunes what lies beyond it.
    double Limit(const DistanceWindow& window) const {
        return found ? std::min(dist, window.hi) : window.hi;
    }
};

// Offers the point (px, py) with its key to the end (ex, ey): the same distance and bounds test
// as the literal search, then the smallest (distance, key) wins.
inline void OfferKeyed(EndBest& best, double ex, double ey, double px, double py, uint64_t key,
                       const DistanceWindow& window) {
    const double d = Distance(ex, ey, px, py);
    if (!window.Holds(d) ||
        (best.found && !(d < best.dist || (d == best.dist && key < best.key)))) {
        return;
    }
    best.found = true;
    best.dist = d;
    best.key = key;
    best.x = px;
    best.y = py;
}

// The best targets of ends at one place, found by one search for all of them: an end may not
// take the points of its own element, so it takes `first` (the smallest (distance, key) of all
// offers) unless first is its own element's, and then `second`, the smallest of the offers of
// the other elements. A search may prune by `second`: an offer that cannot beat it changes
// neither.
struct SharedEndBest {
    EndBest first, second;

    // The same distance and bounds test as OfferKeyed.
    void Offer(double ex, double ey, double px, double py, uint64_t key,
               const DistanceWindow& window) {
        const double d = Distance(ex, ey, px, py);
        if (!window.Holds(d)) return;
        const EndBest offer{true, d, key, px, py};
        if (Precedes(offer, first)) {
            // The old first is then the best of every element but the new first's.
            if (first.found && KeyElement(first.key) != KeyElement(key)) second = first;
            first = offer;
        } else if (KeyElement(key) != KeyElement(first.key) && Precedes(offer, second)) {
            second = offer;
        }
    }

    // The best of an end of the element `element` (a KeyElement).
    const EndBest& For(uint64_t element) const {
        return first.found && KeyElement(first.key) != element ? first : second;
    }

  private:
    static bool Precedes(const EndBest& a, const EndBest& b) {
        return !b.found || a.dist < b.dist || (a.dist == b.dist && a.key < b.key);
    }
};

}  // namespace g513
