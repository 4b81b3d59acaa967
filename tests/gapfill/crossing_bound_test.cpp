// SPDX-License-Identifier: MIT
// The bound on the distance to points two annuli share against those points.
#include "gapfill/index/crossing_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "geometry/plane.h"

namespace g513 {
namespace {

// Points that two annuli share, sampled densely, and ends on the first annulus: the bound must
// stay at or below every distance, and be useful (above 0) for many ends.
TEST(CrossingBound, NeverExceedsTheDistanceToASharedPoint) {
    std::mt19937_64 rng(15);
    std::uniform_real_distribution<double> unit(0, 1);
    int useful = 0;
    for (int round = 0; round < 400; ++round) {
        const double scale = round % 5 == 0 ? 1e-3 : (round % 7 == 0 ? 1e4 : 1);
        const double offset = round % 3 == 0 ? 1e7 : 0;
        auto annulus = [&] {
            const double outer = scale * (0.1 + 10 * unit(rng));
            const double inner = rng() % 2 ? outer : outer * unit(rng);
            return Annulus{offset + scale * 10 * unit(rng), offset + scale * 10 * unit(rng), inner,
                           outer};
        };
        const Annulus a = annulus(), b = annulus();
        const double ang = unit(rng) * 6.283185307179586;
        const double rx = a.inner + (a.outer - a.inner) * unit(rng);
        const double x = a.cx + rx * std::cos(ang), y = a.cy + rx * std::sin(ang);
        const double bound = SharedPointDistanceBound(x, y, a, b);
        double nearest = std::numeric_limits<double>::infinity();
        for (int k = 0; k < 20000; ++k) {
            const double t = unit(rng) * 6.283185307179586;
            const double r = a.inner + (a.outer - a.inner) * unit(rng);
            const double px = a.cx + r * std::cos(t), py = a.cy + r * std::sin(t);
            const double rb = std::sqrt((px - b.cx) * (px - b.cx) + (py - b.cy) * (py - b.cy));
            if (rb < b.inner || rb > b.outer) continue;
            nearest = std::min(nearest, Distance(x, y, px, py));
        }
        ASSERT_LE(bound, nearest) << "round " << round;
        if (bound > 0 && std::isfinite(nearest)) ++useful;
    }
    EXPECT_GT(useful, 50);
}

}  // namespace
}  // namespace g513
