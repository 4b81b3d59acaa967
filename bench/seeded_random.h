// SPDX-License-Identifier: MIT
// The random numbers of the drawing generators: splitmix64, tiny, fast, and fully defined by its
// seed, so that a seed gives the same drawing on every platform and compiler (<random>'s
// distributions differ between standard libraries).
#pragma once

#include <cstdint>

namespace g513::bench {

class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // Uniform in [0, n) for n > 0.
    uint64_t Below(uint64_t n) { return Next() % n; }

  private:
    uint64_t state_;
};

}  // namespace g513::bench
