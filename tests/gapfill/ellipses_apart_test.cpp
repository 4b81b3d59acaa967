// SPDX-License-Identifier: MIT
// The certificate of separated ellipses against the crossing search it lets the search skip.
#include "gapfill/index/ellipses_apart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/ellipse.h"

namespace g513 {
namespace {

int CrossingCount(const Ellipse& a, const Ellipse& b) {
    return EllipseIntersections(a, b).n;
}

TEST(EllipsesApart, DecidesOnlyWhatTheCrossingSearchConfirms) {
    struct Case {
        const char* what;
        Ellipse a, b;
        bool apart;
    };
    const Case cases[] = {
        {"small circle beside", {100, 100, 20, 1, 0}, {123, 100, 2, 1, 0}, true},
        {"circle inside", {100, 100, 20, 1, 0}, {105, 100, 10, 1, 0}, true},
        {"circle around", {100, 100, 5, 1, 0}, {101, 100, 20, 1, 0}, true},
        {"tilted ellipses beside", {0, 0, 10, 0.3, 0.7}, {0, 9, 4, 0.5, 2.1}, true},
        {"crossing circles", {0, 0, 10, 1, 0}, {15, 0, 10, 1, 0}, false},
        {"touching circles", {0, 0, 10, 1, 0}, {15, 0, 5, 1, 0}, false},
        {"a gap of 1e-12", {0, 0, 10, 1, 0}, {15 + 1e-12, 0, 5, 1, 0}, false},
        {"no radius", {0, 0, 0, 1, 0}, {50, 0, 5, 1, 0}, false},
        {"NaN centre", {NAN, 0, 10, 1, 0}, {50, 0, 5, 1, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EllipsesApart(c.a, c.b), c.apart) << c.what;
        if (c.apart) {
            EXPECT_EQ(CrossingCount(c.a, c.b), 0) << c.what;
        }
    }
}

TEST(EllipsesApart, NeverHidesACrossing) {
    std::mt19937_64 rng(23);
    std::uniform_real_distribution<double> unit(0, 1);
    int certified = 0;
    for (int round = 0; round < 300; ++round) {
        const double offset = round % 4 == 0 ? 1e5 : 0;
        const Ellipse a{offset + 50 * unit(rng), offset + 50 * unit(rng), 1 + 20 * unit(rng),
                        round % 3 ? 1 : 0.2 + unit(rng), round % 2 ? 0 : 7 * unit(rng)};
        // The second ellipse's centre near the first's curve, so that many pairs nearly touch.
        const double ang = 6.283185307179586 * unit(rng);
        const double reach = a.r * (0.5 + unit(rng));
        // Now and then a tilt of many turns, whose difference with the other tilt would lose
        // digits.
        const double turns = round % 7 == 0 ? 6.283185307179586e12 : 0;
        const Ellipse b{a.cx + reach * std::cos(ang), a.cy + reach * std::sin(ang),
                        0.2 + 10 * unit(rng), round % 5 ? 1 : 0.2 + unit(rng),
                        7 * unit(rng) + turns};
        if (!EllipsesApart(a, b)) continue;
        ++certified;
        ASSERT_EQ(CrossingCount(a, b), 0) << "round " << round;
        ASSERT_EQ(CrossingCount(b, a), 0) << "round " << round;
    }
    EXPECT_GT(certified, 60);
}

}  // namespace
}  // namespace g513
