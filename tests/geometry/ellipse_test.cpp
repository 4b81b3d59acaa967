// SPDX-License-Identifier: MIT
// Crossings of two whole ellipses: the helpers, the quick rejections, the numerical search on
// known configurations, and degenerate shapes that must neither divide by zero nor loop.
#include "geometry/ellipse.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/math_kernels.h"
#include "geometry/plane.h"

namespace g513 {
namespace {

TEST(SwapReal, ExchangesTheValues) {
    double a = 1.5;
    double b = -2;
    SwapReal(a, b);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 1.5);
}

TEST(SamePointTol, ToleranceByDigitsWithInclusiveBound) {
    EXPECT_TRUE(SamePointTol(0, 0, 0, 1, -1));
    EXPECT_FALSE(SamePointTol(0, 0, 0, 1.0000001, 0));
    EXPECT_TRUE(SamePointTol(7, 3, 4, 3 + 0.9e-7, 4 - 0.9e-7));
    EXPECT_FALSE(SamePointTol(7, 3, 4, 3 + 1.1e-7, 4));
    EXPECT_FALSE(SamePointTol(7, 3, 4, 3, 4 + 1.1e-7));
    EXPECT_TRUE(SamePointTol(14, 0, 0, 1e-14, 1e-14));
    EXPECT_FALSE(SamePointTol(14, 0, 0, 2e-14, 0));
    // Any other count means 1e-10.
    for (int digits : {-1, 15, 100}) {
        EXPECT_TRUE(SamePointTol(digits, 0, 0, 1e-10, 0)) << digits;
        EXPECT_FALSE(SamePointTol(digits, 0, 0, 2e-10, 0)) << digits;
    }
}

TEST(EllipsePointDistance, AlongTheRayFromTheSecondCentre) {
    // Circle r 10 about the origin against a circle r 4 about the origin: 6 everywhere.
    EXPECT_EQ(EllipsePointDistance(0, {0, 0, 10, 1, 0}, {0, 0, 4, 1, 0}), 6);
    EXPECT_NEAR(EllipsePointDistance(1.0, {0, 0, 10, 1, 0}, {0, 0, 4, 1, 0}), 6, 1e-14);
    // Top of the first circle against an ellipse r 4, flatness 0.5: its top is at height 2.
    EXPECT_NEAR(EllipsePointDistance(PI / 2, {0, 0, 10, 1, 0}, {0, 0, 4, 0.5, 0}), 8, 1e-13);
    // The same ellipse tilted upright: its far end (4 along its own x) lies at height 4.
    EXPECT_NEAR(EllipsePointDistance(PI / 2, {0, 0, 10, 1, 0}, {0, 0, 4, 0.5, PI / 2}), 6, 1e-13);
    // A tilted, flattened first ellipse whose point lies on the second: 0.
    EXPECT_NEAR(EllipsePointDistance(0, {5, 5, 2, 0.5, PI / 2}, {5, 0, 7, 1, 0}), 0, 1e-13);
}

struct Points {
    int count = 0;
    double x[4] = {9, 9, 9, 9};
    double y[4] = {9, 9, 9, 9};
};

Points Cross(double cx1, double cy1, double r1, double he1, double ka1, double cx2, double cy2,
             double r2, double he2, double ka2) {
    const Crossings c = EllipseIntersections({cx1, cy1, r1, he1, ka1}, {cx2, cy2, r2, he2, ka2});
    Points p;
    p.count = c.n;
    for (int k = 0; k < Crossings::kMost; ++k) p.x[k] = c.x[k], p.y[k] = c.y[k];
    return p;
}

void ExpectUnusedOutputsZero(const Points& p) {
    for (int k = p.count; k < 4; ++k) {
        EXPECT_EQ(p.x[k], 0) << k;
        EXPECT_EQ(p.y[k], 0) << k;
    }
}

// Seeded uniform numbers, the same with every standard library.
class Uniform {
  public:
    explicit Uniform(uint64_t seed) : state_(seed) {}
    double operator()(double lo, double hi) {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return lo + (hi - lo) * static_cast<double>(state_ >> 11) * 0x1.0p-53;
    }

  private:
    uint64_t state_;
};

// The scan takes the tilts' cosines and sines once and the coarse angles' from a table; any
// change of operands or order there would move last bits and with them the crossings. So on
// every vector unit this processor has: each must give the scalar bits.
TEST(EllipseDistanceScan, AgreesWithThePointDistanceToTheBit) {
    Uniform uniform(0x9e3779b97f4a7c15u);
    // Tilts around the 1e-10 below which a tilt is ignored, and ordinary ones.
    const double tilts[] = {0, 1e-10, -1e-10, 1.0000001e-10, -3e-10, 0.7, -2.5, 12.0};
    std::vector<ScanUnits> units = {ScanUnits::sse2};
    if (WidestScanUnits() >= ScanUnits::avx2) units.push_back(ScanUnits::avx2);
    if (WidestScanUnits() >= ScanUnits::avx512) units.push_back(ScanUnits::avx512);
    for (int pair = 0; pair < 400 * static_cast<int>(units.size()); ++pair) {
        const ScanUnits unit = units[pair % units.size()];
        const double cx1 = uniform(-1e3, 1e3), cy1 = uniform(-1e3, 1e3), r1 = uniform(0.1, 50),
                     he1 = uniform(0.05, 3), ka1 = tilts[pair % 8];
        // Every fourth pair has the other centre on the scanned ellipse, where the ray's
        // arctangent meets a null vector at the angle 0.
        const bool through = pair % 4 == 3 && ka1 == 0;
        const double cx2 = through ? cx1 + r1 : cx1 + uniform(-60, 60),
                     cy2 = through ? cy1 : cy1 + uniform(-60, 60), r2 = uniform(0.1, 50),
                     he2 = uniform(0.05, 3), ka2 = tilts[(pair / 8) % 8];
        const EllipseDistanceScan scan({cx1, cy1, r1, he1, ka1}, {cx2, cy2, r2, he2, ka2}, unit);
        auto plain = [&](double t) {
            return EllipsePointDistance(t, {cx1, cy1, r1, he1, ka1}, {cx2, cy2, r2, he2, ka2});
        };
        auto same = [](double a, double b) {
            return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
        };
        // One at a time, and in batches that span several of the scan's internal chunks; among
        // them angles whose sine and cosine take the kernels' rare paths.
        const double rare[] = {0.0,
                               3e6,
                               -7e20,
                               1e300,
                               std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
        double random_t[37], batched[37];
        for (int k = 0; k < 37; ++k) {
            random_t[k] = pair % 3 == 0 && k < 6 ? rare[k] : uniform(-0.2, 6.5);
        }
        scan.AtEach(random_t, 37, batched);
        for (int k = 0; k < 37; ++k) {
            ASSERT_TRUE(same(scan.At(random_t[k]), plain(random_t[k])))
                << pair << " t " << random_t[k];
            ASSERT_TRUE(same(batched[k], plain(random_t[k]))) << pair << " t " << random_t[k];
        }
        // The coarse angles, summed step by step as the scan sums them.
        double coarse_t[74], cos_t[74], sin_t[74], coarse[74];
        double t = -0.08726646259971647;
        for (int i = 0; i < 74; ++i, t += 0.08726646259971647) {
            coarse_t[i] = t;
            kernels::SinCos(t, sin_t[i], cos_t[i]);
        }
        scan.AtEachAngle(cos_t, sin_t, 74, coarse);
        for (int i = 0; i < 74; ++i) {
            ASSERT_TRUE(same(coarse[i], plain(coarse_t[i]))) << pair << " i " << i;
        }
    }
}

// The quick scan leaves minima far from the other ellipse unrefined where that cannot matter:
// separated pairs whose lists run past the walk's bound, crossing pairs with a far minimum
// beside the crossings, and random pairs that nearly touch must all give the literal bits.
TEST(QuickEllipseIntersections, GivesTheLiteralScansBits) {
    struct Pair {
        double e[10];
    };
    std::vector<Pair> pairs = {
        // beyond_the_walk_bound: a small tilted ellipse beside a circle, never crossing.
        {{109.098149, 1539.622597, 19.035614, 1, 0, 110.212798, 1518.673792, 2.456529, 0.453466,
          2.6114837998815532}},
        // far_minimum_beside_crossings: a flattened, tilted arc across a circle.
        {{317.813229, 1248.392279, 18.71455, 0.388087, 2.2952824992977403, 321.705586, 1240.417158,
          18.701348, 1, 0}},
        {{984.369248, 1088.913439, 17.754717, 0.770042, 0.67397634395012962, 980.249134,
          1093.085171, 13.665059, 1, 0}},
    };
    Uniform uniform(0x2545f4914f6cdd1du);
    for (int k = 0; k < 120; ++k) {
        const double cx = k % 4 == 0 ? uniform(-1e5, 1e5) : uniform(0, 1500), cy = uniform(0, 1500);
        const double r = uniform(2, 20), ang = uniform(0, 6.3), reach = r * uniform(0.3, 1.4);
        pairs.push_back({{cx, cy, r, k % 3 ? 1 : uniform(0.2, 1), k % 3 ? 0 : uniform(0, 3.2),
                          cx + reach * std::cos(ang), cy + reach * std::sin(ang), uniform(0.5, 15),
                          k % 2 ? 1 : uniform(0.2, 1), k % 2 ? 0 : uniform(0, 3.2)}});
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        const double* e = pairs[i].e;
        const Ellipse first{e[0], e[1], e[2], e[3], e[4]}, second{e[5], e[6], e[7], e[8], e[9]};
        const Crossings quick = QuickEllipseIntersections(first, second);
        const Crossings literal = EllipseIntersections(first, second);
        ASSERT_EQ(quick.n, literal.n) << "pair " << i;
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(std::bit_cast<uint64_t>(quick.x[k]), std::bit_cast<uint64_t>(literal.x[k]));
            ASSERT_EQ(std::bit_cast<uint64_t>(quick.y[k]), std::bit_cast<uint64_t>(literal.y[k]));
        }
    }
}

TEST(EllipseIntersections, TwoCircles) {
    Points p = Cross(0, 0, 10, 1, 0, 15, 0, 10, 1, 0);
    ASSERT_EQ(p.count, 2);
    EXPECT_NEAR(p.x[0], 7.5, 1e-9);
    EXPECT_NEAR(p.y[0], std::sqrt(43.75), 1e-9);
    EXPECT_NEAR(p.x[1], 7.5, 1e-9);
    EXPECT_NEAR(p.y[1], -std::sqrt(43.75), 1e-9);
    ExpectUnusedOutputsZero(p);
}

TEST(EllipseIntersections, EllipseAndCircleAboutOneCentreInScanOrder) {
    const double x = std::sqrt(52);
    const double y = std::sqrt(12);
    const double expected[4][2] = {{x, y}, {-x, y}, {-x, -y}, {x, -y}};
    Points p = Cross(0, 0, 10, 0.5, 0, 0, 0, 8, 1, 0);
    ASSERT_EQ(p.count, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(p.x[k], expected[k][0], 1e-9) << k;
        EXPECT_NEAR(p.y[k], expected[k][1], 1e-9) << k;
    }
}

TEST(EllipseIntersections, ScansTheLargerRadiusWhicheverComesFirst) {
    // A small circle on the bottom of a large one. Along the large circle the crossing with
    // negative x comes first (about 253 degrees), along the small one the other (about 9).
    const double y = -9.55;
    const double x = std::sqrt(100 - y * y);
    for (bool smallFirst : {true, false}) {
        Points p = smallFirst ? Cross(0, -10, 3, 1, 0, 0, 0, 10, 1, 0)
                              : Cross(0, 0, 10, 1, 0, 0, -10, 3, 1, 0);
        ASSERT_EQ(p.count, 2) << smallFirst;
        EXPECT_NEAR(p.x[0], -x, 1e-9) << smallFirst;
        EXPECT_NEAR(p.y[0], y, 1e-9) << smallFirst;
        EXPECT_NEAR(p.x[1], x, 1e-9) << smallFirst;
        EXPECT_NEAR(p.y[1], y, 1e-9) << smallFirst;
    }
}

// Residual of (x, y) against the implicit equation of an ellipse, scaled to a length.
double OffEllipse(double x, double y, double cx, double cy, double r, double he, double ka) {
    double u = 0;
    double w = 0;
    RotatePoint(x, y, cx, cy, -ka, u, w);
    u -= cx;
    w -= cy;
    return std::fabs(std::sqrt(u * u + (w / he) * (w / he)) - r);
}

TEST(EllipseIntersections, TiltedEllipsesCrossOnBothCurves) {
    struct Case {
        double e1[5];
        double e2[5];
        int count;
    };
    const Case cases[] = {
        {{0, 0, 10, 0.5, PI / 2}, {0, 0, 8, 1, 0}, 4},
        {{1, 2, 10, 0.4, 0.3}, {3, 1, 9, 0.6, 1.2}, 4},
        {{0, 0, 6, 0.5, 0.7}, {8, 1, 5, 1, 0}, 2},
        {{-2, 0, 5, 2, 0}, {2, 0, 5, 2, 0}, 2},  // flatness above 1
    };
    for (const Case& c : cases) {
        const double* a = c.e1;
        const double* b = c.e2;
        Points p = Cross(a[0], a[1], a[2], a[3], a[4], b[0], b[1], b[2], b[3], b[4]);
        ASSERT_EQ(p.count, c.count);
        for (int k = 0; k < p.count; ++k) {
            EXPECT_LT(OffEllipse(p.x[k], p.y[k], a[0], a[1], a[2], a[3], a[4]), 1e-8) << k;
            EXPECT_LT(OffEllipse(p.x[k], p.y[k], b[0], b[1], b[2], b[3], b[4]), 1e-8) << k;
            for (int j = 0; j < k; ++j) {
                EXPECT_FALSE(SamePointTol(7, p.x[k], p.y[k], p.x[j], p.y[j])) << j << ", " << k;
            }
        }
        ExpectUnusedOutputsZero(p);
    }
}

TEST(EllipseIntersections, TouchingCirclesReportTheTouchingPoint) {
    Points p = Cross(0, 0, 5, 1, 0, 10, 0, 5, 1, 0);
    ASSERT_GE(p.count, 1);
    for (int k = 0; k < p.count; ++k) {
        EXPECT_NEAR(p.x[k], 5, 1e-4) << k;
        EXPECT_NEAR(p.y[k], 0, 1e-4) << k;
    }
}

TEST(EllipseIntersections, NearlyCoincidentShapesEndWithinTheWalkBound) {
    // The distance stays below 1e-10 almost everywhere, so minima keep appearing at every
    // level; the walk bound ends the search, and every point reported lies on both curves.
    const double cases[][10] = {
        {0, 0, 5, 1, 0, 0, 0, 5, 1 + 1e-9, 0},
        {0, 0, 5, 0.5, 0.3, 0, 0, 5, 0.5, 0.3 + 1e-9},
    };
    for (const auto& c : cases) {
        Points p = Cross(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]);
        EXPECT_LE(p.count, 4);
        for (int k = 0; k < p.count; ++k) {
            EXPECT_LT(OffEllipse(p.x[k], p.y[k], c[0], c[1], c[2], c[3], c[4]), 1e-8) << k;
            EXPECT_LT(OffEllipse(p.x[k], p.y[k], c[5], c[6], c[7], c[8], c[9]), 1e-8) << k;
        }
    }
}

TEST(EllipseIntersections, QuickRejections) {
    struct Case {
        const char* what;
        double e1[5];
        double e2[5];
    };
    const Case cases[] = {
        {"concentric circles", {1, 1, 5, 1, 0}, {1, 1, 7, 1, 0}},
        {"the same circle", {1, 1, 5, 1, 0}, {1, 1, 5, 1, 0}},
        {"the same ellipse", {0, 0, 5, 0.5, 0.3}, {0, 0, 5, 0.5, 0.3}},
        {"scaled copies", {0, 0, 5, 0.5, 0.3}, {0, 0, 7, 0.5, 0.3}},
        {"tilts a turn apart", {0, 0, 5, 0.5, 0.3}, {0, 0, 5, 0.5, 0.3 + 2 * PI}},
        {"tilts two turns apart", {0, 0, 5, 0.5, 0.3 + 4 * PI}, {0, 0, 5, 0.5, 0.3}},
        {"far apart", {0, 0, 5, 0.5, 0}, {20, 0, 5, 1, 0}},
        {"first inside the second", {0, 0, 3, 0.5, 0}, {1, 0, 10, 0.8, 0}},
        {"second inside the first", {1, 0, 10, 0.8, 0}, {0, 0, 3, 0.5, 0}},
    };
    for (const Case& c : cases) {
        const double* a = c.e1;
        const double* b = c.e2;
        Points p = Cross(a[0], a[1], a[2], a[3], a[4], b[0], b[1], b[2], b[3], b[4]);
        EXPECT_EQ(p.count, 0) << c.what;
        ExpectUnusedOutputsZero(p);
        EXPECT_TRUE(EllipsesRejectedBeforeScan({a[0], a[1], a[2], a[3], a[4]},
                                               {b[0], b[1], b[2], b[3], b[4]}))
            << c.what;
    }
    // Pairs that only the scan can settle: crossing, touching, nearly concentric.
    EXPECT_FALSE(EllipsesRejectedBeforeScan({0, 0, 10, 1, 0}, {15, 0, 10, 1, 0}));
    EXPECT_FALSE(EllipsesRejectedBeforeScan({0, 0, 10, 1, 0}, {15, 0, 5, 1, 0}));
    EXPECT_FALSE(EllipsesRejectedBeforeScan({0, 0, 10, 1, 0}, {1e-9, 0, 10, 1, 0}));
    EXPECT_FALSE(EllipsesRejectedBeforeScan({0, 0, 10, 0.5, 0}, {0, 0, 8, 1, 0}));
    EXPECT_TRUE(EllipsesRejectedBeforeScan({0, 0, 0, 1, 0}, {1, 0, 10, 1, 0}));
}

TEST(EllipseIntersections, DegenerateShapesGiveNoPoints) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double r1, he1, r2, he2;
    };
    const Case cases[] = {
        {0, 1, 0, 1},    {5, 1, 0, 1},    {0, 1, 5, 1},   {5, 0, 4, 1},   {5, 1, 4, 0},
        {5, -0.5, 4, 1}, {5, 1, 4, -0.5}, {-5, 1, 4, 1},  {5, 1, -4, 1},  {nan, 1, 4, 1},
        {5, nan, 4, 1},  {5, 1, 4, nan},  {inf, 1, 4, 1}, {5, 1, 4, inf},
    };
    for (const Case& c : cases) {
        Points p = Cross(0, 0, c.r1, c.he1, 0, 3, 0, c.r2, c.he2, 0);
        EXPECT_EQ(p.count, 0) << c.r1 << ", " << c.he1 << ", " << c.r2 << ", " << c.he2;
        ExpectUnusedOutputsZero(p);
    }
}

}  // namespace
}  // namespace g513
