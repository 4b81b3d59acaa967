// SPDX-License-Identifier: MIT
// One step of the hash functions of the gap search's tables: folds a 64-bit value into a
// running hash so that nearby values land far apart.
#pragma once

#include <cstdint>

namespace g513 {

inline uint64_t HashMix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9u;
    return h ^ (h >> 29);
}

}  // namespace g513
