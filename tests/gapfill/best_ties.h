// SPDX-License-Identifier: MIT
// What the index tests share: random coordinates made of ties, and the comparison of two bests
// to the bit.
#pragma once

#include <bit>
#include <cstdint>
#include <random>

#include "gapfill/search/end_best.h"

namespace g513 {

inline bool SameBest(const EndBest& a, const EndBest& b) {
    return a.found == b.found &&
           (!a.found || (std::bit_cast<uint64_t>(a.dist) == std::bit_cast<uint64_t>(b.dist) &&
                         a.key == b.key && a.x == b.x && a.y == b.y));
}

// Coordinates on a coarse lattice, so that many distances tie exactly and many points coincide.
inline double LatticeCoord(std::mt19937_64& rng, double offset) {
    return offset + 0.5 * static_cast<double>(rng() % 13);
}

}  // namespace g513
