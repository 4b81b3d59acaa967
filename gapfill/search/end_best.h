// SPDX-License-Identifier: MIT
// The best target of one end for a search that visits the offers in any order. The literal
// search keeps the first offer of the smallest distance in its fixed order of offers; giving
// every offer its position in that order as a key, the same target is the smallest (distance, key)
// pair, whatever the order of the visits.
#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>

#include "gapfill/search/end_target.h"
#include "geometry/crossings.h"
#include "geometry/plane.h"

namespace g513 {

// The position of an offer in the literal order: lines before circles before arcs, lower table
// index first, then the offer's position within its entity (first point before second,
// crossing 1 before crossing 2 ...).
enum class TargetKind : uint64_t { line = 0, circle = 1, arc = 2 };

// The key packs the kind into the top byte, the index into the 32 bits below it and the offer's
// position into the lowest byte.
inline constexpr int kMostOffersPerElement = 256;
static_assert(Crossings::kMost <= kMostOffersPerElement);

inline constexpr uint64_t OfferKey(TargetKind kind, int32_t index, int sub) {
    assert(index >= 0 && sub >= 0 && sub < kMostOffersPerElement);
    return (static_cast<uint64_t>(kind) << 56) |
           (static_cast<uint64_t>(static_cast<uint32_t>(index)) << 8) | static_cast<uint64_t>(sub);
}
inline constexpr TargetKind KeyKind(uint64_t key) {
    return static_cast<TargetKind>(key >> 56);
}
inline constexpr int32_t KeyIndex(uint64_t key) {
    return static_cast<int32_t>((key >> 8) & 0xffffffffu);
}
static_assert(KeyKind(OfferKey(TargetKind::arc, INT32_MAX, kMostOffersPerElement - 1)) ==
                  TargetKind::arc &&
              KeyIndex(OfferKey(TargetKind::arc, INT32_MAX, kMostOffersPerElement - 1)) ==
                  INT32_MAX);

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

// The element an offer belongs to: its kind and table index, without its position within it.
inline constexpr uint64_t KeyElement(uint64_t key) {
    return key >> 8;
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
