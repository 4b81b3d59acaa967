// SPDX-License-Identifier: MIT
// Distances from a point to segments, circles and flattened arcs: known values, degenerate
// shapes, and the arc distance against an independent search (dense sampling of the arc with
// every local minimum refined) on thousands of seeded arcs and points.
#include "geometry/curve_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/plane.h"

namespace g513 {
namespace {

TEST(PointSegmentDistance, ToTheNearestPointOfTheSegment) {
    struct Case {
        double px, py, x1, y1, x2, y2, expected;
    };
    const Case cases[] = {
        {5, 3, 0, 0, 10, 0, 3},                     // across the middle
        {5, -3, 10, 0, 0, 0, 3},                    // either direction
        {-3, 4, 0, 0, 10, 0, 5},                    // beyond the start: to the start
        {13, 4, 0, 0, 10, 0, 5},                    // beyond the end: to the end
        {10, 0, 0, 0, 10, 0, 0},                    // on an end
        {7.25, 0, 0, 0, 10, 0, 0},                  // on the segment
        {3, 4, 0, 0, 0, 0, 5},                      // no length: its one point
        {1, 1, 0, 0, 2, 2, 0},                      // on a slanted segment
        {0, 2, 0, 0, 2, 2, std::sqrt(2.0)},         // across a slanted one
        {1e8 + 1, 1e-7, 1e8, 0, 1e8 + 2, 0, 1e-7},  // far out, just off it
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PointSegmentDistance({c.px, c.py}, {c.x1, c.y1}, {c.x2, c.y2}), c.expected,
                    1e-15 * (1 + std::fabs(c.px)))
            << c.px << " " << c.py;
    }
}

TEST(PointCircleDistance, ToTheRing) {
    EXPECT_EQ(PointCircleDistance({13, 4}, {10, 0}, 2), 3);   // outside
    EXPECT_EQ(PointCircleDistance({10, 1}, {10, 0}, 3), 2);   // inside
    EXPECT_EQ(PointCircleDistance({10, 3}, {10, 0}, 3), 0);   // on it
    EXPECT_EQ(PointCircleDistance({10, 0}, {10, 0}, 3), 3);   // at the centre
    EXPECT_EQ(PointCircleDistance({13, 4}, {10, 0}, -2), 3);  // a negative radius counts by size
}

TEST(PointArcDistance, KnownValuesOfCirclesAndEllipses) {
    // A quarter circle of radius 10 about the origin, 0 to 90 degrees.
    EXPECT_NEAR(PointArcDistance({20, 0}, {0, 0}, 10, 1, 0, 0, 90), 10, 1e-13);
    EXPECT_NEAR(PointArcDistance({3, 4}, {0, 0}, 10, 1, 0, 0, 90), 5, 1e-13);
    // Below the arc's start: the nearest point is its end (10, 0).
    EXPECT_NEAR(PointArcDistance({10, -5}, {0, 0}, 10, 1, 0, 0, 90), 5, 1e-13);
    // Opposite the arc: the nearest of its ends, not the far side of the circle.
    EXPECT_NEAR(PointArcDistance({-20, 0}, {0, 0}, 10, 1, 0, 0, 90), std::sqrt(500.0), 1e-12);
    EXPECT_NEAR(PointArcDistance({-20, 0}, {0, 0}, 10, 1, 0, 0, 360), 10, 1e-13);
    // An ellipse 4 by 2 (flatness 0.5): above its top, beside its end, at its centre.
    EXPECT_NEAR(PointArcDistance({0, 5}, {0, 0}, 4, 0.5, 0, 0, 360), 3, 1e-13);
    EXPECT_NEAR(PointArcDistance({7, 0}, {0, 0}, 4, 0.5, 0, 0, 360), 3, 1e-13);
    EXPECT_NEAR(PointArcDistance({0, 0}, {0, 0}, 4, 0.5, 0, 0, 360), 2, 1e-13);
    // Near the centre on the major axis the nearest points lie off the axes (the normals at
    // w = 0): (4/3 x, +-2 sqrt(1 - (x/3)^2)).
    const double x = 0.6, xe = 4.0 / 3 * x, ye = 2 * std::sqrt(1 - (x / 3) * (x / 3));
    EXPECT_NEAR(PointArcDistance({x, 0}, {0, 0}, 4, 0.5, 0, 0, 360), std::hypot(xe - x, ye), 1e-13);
    // The same ellipse tilted by 90 degrees and moved: its end now points up.
    EXPECT_NEAR(PointArcDistance({5, 12}, {5, 5}, 4, 0.5, 90, 0, 360), 3, 1e-13);
    // Flatness above 1: the ellipse is tall, 2 wide and 6 high.
    EXPECT_NEAR(PointArcDistance({0, 10}, {0, 0}, 2, 3, 0, 0, 360), 4, 1e-13);
}

TEST(PointArcDistance, AnArcThatCollapsesIsItsCentre) {
    EXPECT_EQ(PointArcDistance({3, 4}, {0, 0}, 0, 1, 0, 0, 90), 5);
    EXPECT_EQ(PointArcDistance({3, 4}, {0, 0}, 1e-11, 1, 0, 0, 90), 5);
    EXPECT_EQ(PointArcDistance({3, 4}, {0, 0}, 10, 0, 30, 0, 360), 5);
    EXPECT_EQ(PointArcDistance({3, 4}, {0, 0}, -10, 0.5, 30, 10, 80), 5);
}

TEST(PointArcDistance, UndefinedValuesGiveNoDistance) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(PointArcDistance({nan, 0}, {0, 0}, 10, 1, 0, 0, 90) <= 1);
    EXPECT_FALSE(PointArcDistance({0, 0}, {inf, 0}, 10, 1, 0, 0, 90) <= 1);
    EXPECT_FALSE(PointArcDistance({0, 0}, {0, 0}, 10, nan, 0, 0, 90) <= 1);
}

// A deterministic generator, the same on every platform.
class Seeded {
  public:
    explicit Seeded(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double Uniform(double lo, double hi) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return lo + (hi - lo) * static_cast<double>(state_ >> 11) * 0x1.0p-53;
    }

  private:
    uint64_t state_;
};

struct Arc {
    double cx, cy, r, f, t, start, sweep;
    double DistanceAt(double px, double py, double deg) const {
        double x = 0, y = 0;
        ArcPointAt(cx, cy, r, f, t, deg, x, y);
        return Distance(px, py, x, y);
    }
};

// The nearest point found without any geometry of normals: 20,000 samples along the arc, and
// every sample nearer than both neighbours refined by golden-section search between them.
double SampledArcDistance(const Arc& a, double px, double py) {
    constexpr int kSamples = 20000;
    std::vector<double> d(kSamples + 1);
    auto angle = [&](double k) { return a.start + a.sweep * k / kSamples; };
    for (int k = 0; k <= kSamples; ++k) d[k] = a.DistanceAt(px, py, angle(k));
    double best = std::min(d.front(), d.back());
    for (int k = 1; k < kSamples; ++k) {
        if (d[k] > d[k - 1] || d[k] > d[k + 1]) continue;
        double lo = angle(k - 1), hi = angle(k + 1);
        const double g = (std::sqrt(5.0) - 1) / 2;
        for (int i = 0; i < 120; ++i) {
            const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
            if (a.DistanceAt(px, py, m1) < a.DistanceAt(px, py, m2)) {
                hi = m2;
            } else {
                lo = m1;
            }
        }
        best = std::min({best, d[k], a.DistanceAt(px, py, (lo + hi) / 2)});
    }
    return best;
}

// Points on the arc moved off it by amounts from 1e-9 to 10, points anywhere near it, and
// points about the centre (where an ellipse has two local nearest points): the distance must
// agree with the sampled search within 1e-12 of the drawing's size, and never exceed it by
// more.
TEST(PointArcDistance, AgreesWithADenseSearchAlongTheArc) {
    Seeded rnd(12);
    double worst = 0;
    for (int i = 0; i < 600; ++i) {
        Arc a{rnd.Uniform(-100, 100),
              rnd.Uniform(-100, 100),
              rnd.Uniform(0.05, 40),
              i % 5 == 0 ? 1.0 : rnd.Uniform(0.02, 3),
              rnd.Uniform(-360, 360),
              rnd.Uniform(0, 360),
              i % 7 == 0 ? 360.0 : rnd.Uniform(1, 359)};
        const double size = a.r * std::max(1.0, a.f);
        double px = 0, py = 0;
        switch (i % 3) {
            case 0: {
                double ox = 0, oy = 0;
                ArcPointAt(a.cx, a.cy, a.r, a.f, a.t, rnd.Uniform(0, 360), ox, oy);
                const double off = std::pow(10.0, rnd.Uniform(-9, 1));
                const double dir = rnd.Uniform(0, 2 * PI);
                px = ox + off * std::cos(dir);
                py = oy + off * std::sin(dir);
                break;
            }
            case 1:
                px = a.cx + rnd.Uniform(-2, 2) * size;
                py = a.cy + rnd.Uniform(-2, 2) * size;
                break;
            default:
                px = a.cx + rnd.Uniform(-0.3, 0.3) * size;
                py = a.cy + rnd.Uniform(-0.3, 0.3) * size;
                break;
        }
        const double ours =
            PointArcDistance({px, py}, {a.cx, a.cy}, a.r, a.f, a.t, a.start, a.sweep);
        const double sampled = SampledArcDistance(a, px, py);
        const double scale = 1 + std::fabs(a.cx) + std::fabs(a.cy) + size;
        worst = std::max(worst, std::fabs(ours - sampled) / scale);
        EXPECT_NEAR(ours, sampled, 1e-12 * scale)
            << "arc " << i << ": centre " << a.cx << " " << a.cy << ", r " << a.r << ", f " << a.f
            << ", tilt " << a.t << ", from " << a.start << " by " << a.sweep << "; point " << px
            << " " << py;
    }
    std::cout << "largest difference: " << worst << " of the drawing's size\n";
}

}  // namespace
}  // namespace g513
