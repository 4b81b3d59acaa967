// SPDX-License-Identifier: MIT
// Plane geometry: angles to the last bit where ties depend on it, the tolerances with their
// comparison senses, segments, and the crossings of lines with circles and flattened circles.
#include "geometry/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace g513 {
namespace {

// Checks the plane geometry on hand-picked inputs: rotations, angle folding, tolerances, places on
// a segment, and crossings of lines with circles and ellipses. EXPECT_EQ on doubles pins a result
// to its last bit, while EXPECT_NEAR leaves room for rounding. CircleCross and EllipseCross gather
// the output parameters of the library calls into a Crossing, so that a test can read the count
// and both points together. Many expected values rest on the library's 15-digit PI, so changing
// that constant would break tests well beyond the first one. The tests share no state.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Constants, OwnPiAndDegreeFactor) {
    // PI is about 3.2e-15 short of the true value, so a full turn of 2 * PI is about 6.5e-15
    // short; the angle tests below depend on that.
    EXPECT_EQ(PI, 3.14159265358979);
    EXPECT_LT(PI, std::numbers::pi);
    EXPECT_EQ(DegToRad, 0.017453292519943278);
    EXPECT_EQ(2 * PI, 6.28318530717958);
}

TEST(Rotation, MultipliesByTheDegreeFactor) {
    // 13 degrees: a * (PI / 180) and (a * PI) / 180 differ in the last bit.
    ASSERT_NE(13 * DegToRad, (13 * PI) / 180);
    double rx = 0;
    double ry = 0;
    // Turning (1, 0) about the origin leaves the bare cosine and sine, so the comparison shows
    // exactly which angle reached them.
    RotatePointDeg(1, 0, 0, 0, 13, rx, ry);
    EXPECT_EQ(rx, std::cos(13 * DegToRad));
    EXPECT_EQ(ry, std::sin(13 * DegToRad));
}

TEST(Rotation, KeepsTheOrderOfOperations) {
    const double a = 0.7;
    const double x = 123.456;
    const double y = -78.9;
    const double cx = 10.1;
    const double cy = 20.2;
    // Floating-point sums depend on their grouping: the expected value adds the centre first and
    // works from left to right. Another grouping could change the last bit.
    EXPECT_EQ(RotateX(x, y, cx, cy, a), cx + std::cos(a) * (x - cx) - std::sin(a) * (y - cy));
    EXPECT_EQ(RotateY(x, y, cx, cy, a), cy + std::sin(a) * (x - cx) + std::cos(a) * (y - cy));
    double rx = 0;
    double ry = 0;
    RotatePoint(x, y, cx, cy, a, rx, ry);
    EXPECT_EQ(rx, RotateX(x, y, cx, cy, a));
    EXPECT_EQ(ry, RotateY(x, y, cx, cy, a));
    RotatePoint(1, 0, 0, 0, PI / 2, rx, ry);
    // PI / 2 falls short of a quarter turn, so its cosine is about 1.6e-15 and not 0, while its
    // sine rounds to exactly 1.
    EXPECT_NEAR(rx, 0, 1e-14);
    EXPECT_EQ(ry, 1);
}

TEST(Rotation, OutputsMayBeTheInputs) {
    double x = 2;
    double y = 0;
    // The same variables are input and output. Getting y = 2 needs the old x of 2; computed from
    // the new x, which is nearly 0, it would come out near 0.
    RotatePoint(x, y, 0, 0, PI / 2, x, y);
    EXPECT_NEAR(x, 0, 1e-14);
    EXPECT_EQ(y, 2);
}

TEST(VectorAngle, FoldsIntoOneTurnWithItsOwnPi) {
    struct Case {
        double dx, dy, angle;
    };
    // Angles of 1e-11 on either side of zero snap to 0, while -1e-9 becomes 6.28318530717958 -
    // 1e-9. A vector of 1e-15 each way counts as having no direction and gives 0, yet one of
    // length 1e-14 keeps its direction.
    const Case cases[] = {
        {0, 0, 0},
        {1e-15, -1e-15, 0},
        {1, -1e-11, 0},
        {1, 1e-11, 0},
        {1, -1e-9, 6.28318530617958},
        {0, -1, 4.7123889803846835},
        {-1, 0, 3.141592653589793},
        // atan2 gives -pi for -0, and the 15-digit full turn is added.
        {-1, -0.0, 3.141592653589787},
        {0, 1, std::numbers::pi / 2},
        {1, 1, std::numbers::pi / 4},
        {1e-14, 0, 0},
        {0, 1e-14, std::numbers::pi / 2},
    };
    for (const Case& c : cases) EXPECT_EQ(VectorAngle(c.dx, c.dy), c.angle) << c.dx << ", " << c.dy;
}

TEST(NormalizeDeg, FoldsIntoOneTurn) {
    struct Case {
        double in, out;
    };
    // Values within 1e-10 of a whole turn become 0, so 359.99999999995, which is 5e-11 short,
    // gives 0 while 2e-10 is kept. The result for -0.1 is written as a sum because the rounded sum
    // is what is expected. Infinities and NaN give 0.
    const Case cases[] = {
        {-90, 270},
        {720, 0},
        {-360.5, 359.5},
        {-1e-11, 0},
        {359.99999999995, 0},
        {2e-10, 2e-10},
        {1e-10, 0},
        {360.0000000000237, 0},
        {-0.1, -0.1 + 360},
        {725.25, 5.25},
        {-725.25, 354.75},
        {360e9 + 30, 30},
        {-360e9 - 30, 330},
        {1e300, std::fmod(1e300, 360.0)},
        {kInf, 0},
        {-kInf, 0},
        {kNaN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeDeg(c.in), c.out) << c.in;
}

// The loops' own result, step by step, for angles where the shortcut takes over.
double FoldByLoops(double a) {
    while (a < 0) a += 360;
    while (a >= 360) a -= 360;
    return a;
}

TEST(NormalizeDeg, ShortcutGivesTheLoopsResult) {
    // Each step of the loops rounds, and -987654.321 takes 2744 additions, so a shortcut has to
    // reproduce the accumulated result. The angles stay below 1e7; at 1e300 subtracting 360
    // changes nothing and FoldByLoops would not end.
    const double angles[] = {36000.1,     -36000.1,      123456.789,
                             -987654.321, 4e6 + 1.0 / 3, -7.7e6 - 0.3};
    for (double a : angles) EXPECT_EQ(NormalizeDeg(a), FoldByLoops(a)) << a;
}

TEST(Tolerance, SameRealAndSamePoint) {
    EXPECT_TRUE(SameReal(0, 0.9e-10));
    EXPECT_FALSE(SameReal(0, 1.1e-10));
    EXPECT_TRUE(SameReal(5, 5 + 0.5e-10));
    // Every ordered comparison with NaN is false, so NaN is not even the same as itself.
    EXPECT_FALSE(SameReal(kNaN, kNaN));
    // Each coordinate has its own tolerance: both may be off by 0.5e-10 at once, while 2e-10 in
    // either one is enough to fail.
    EXPECT_TRUE(SamePoint(1, 2, 1 + 0.5e-10, 2 - 0.5e-10));
    EXPECT_FALSE(SamePoint(1, 2, 1, 2 + 2e-10));
    EXPECT_FALSE(SamePoint(1, 2, 1 + 2e-10, 2));
    EXPECT_EQ(Distance(0, 0, 3, 4), 5);
    EXPECT_EQ(Distance(1, 1, 1, 1), 0);
}

TEST(PointOnSegment, TellsStartEndBetweenOrOff) {
    struct Case {
        double px, py;
        int where;
    };
    // The codes are 0 for off, 1 for the start, 2 for the end and 3 for between. A point 5e-11
    // past the end still counts as the end, and the tolerance also applies sideways: 0.5e-10 from
    // the line is on it, 2e-10 is off.
    const Case cases[] = {
        {0, 0, 1},  {10, 0, 2}, {10.00000000005, 0, 2}, {5, 0, 3}, {5, 0.5e-10, 3}, {5, 2e-10, 0},
        {-1, 0, 0}, {11, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointOnSegment(0, 0, 10, 0, c.px, c.py), c.where) << c.px << ", " << c.py;
    // Slanted and reversed segments.
    EXPECT_EQ(PointOnSegment(0, 0, 3, 4, 1.5, 2), 3);
    // With the ends swapped the origin is the end, so the code follows the segment's direction.
    EXPECT_EQ(PointOnSegment(3, 4, 0, 0, 0, 0), 2);
    // The point lies 0.06 from the line, as its offset of 0.1 in y is taken at right angles to the
    // slope.
    EXPECT_EQ(PointOnSegment(3, 4, 0, 0, 1.5, 2.1), 0);
    // A segment with equal ends holds only its own point, the start winning.
    EXPECT_EQ(PointOnSegment(2, 2, 2, 2, 2, 2), 1);
    EXPECT_EQ(PointOnSegment(2, 2, 2, 2, 3, 2), 0);
    // The end comes from length and angle and misses x = 1 by about 3e-15, well inside the
    // tolerance.
    EXPECT_EQ(PointOnPolarSegment(1, 1, 2, PI / 2, 1, 3), 2);
    // The named form is the same test: each place has its name.
    EXPECT_EQ(WhereOnSegment({0, 0}, {10, 0}, {0, 0}), OnSegment::start);
    EXPECT_EQ(WhereOnSegment({0, 0}, {10, 0}, {10, 0}), OnSegment::end);
    EXPECT_EQ(WhereOnSegment({0, 0}, {10, 0}, {5, 0}), OnSegment::between);
    EXPECT_EQ(WhereOnSegment({0, 0}, {10, 0}, {5, 2e-10}), OnSegment::off);
    EXPECT_EQ(WhereOnPolarSegment({1, 1}, 2, PI / 2, {1, 3}), OnSegment::end);
}

struct Crossing {
    int count;
    double ax = 0, ay = 0, bx = 0, by = 0;
};

// On a miss the coordinates keep the zeros they start with, so read them only after checking the
// count.
Crossing CircleCross(double x1, double y1, double x2, double y2, double cx, double cy, double r) {
    Crossing c;
    c.count = LineCircleCross(x1, y1, x2, y2, cx, cy, r, c.ax, c.ay, c.bx, c.by);
    return c;
}

TEST(LineCircleCross, OrdersPointsAlongTheLine) {
    Crossing c = CircleCross(-5, 0, 5, 0, 0, 0, 1);
    EXPECT_EQ(c.count, 2);
    // The first point is the one further along the direction of travel: the line runs towards
    // positive x, so 1 comes before -1. The reversed line below swaps them.
    EXPECT_EQ(c.ax, 1);
    EXPECT_EQ(c.ay, 0);
    EXPECT_EQ(c.bx, -1);
    EXPECT_EQ(c.by, 0);

    c = CircleCross(5, 0, -5, 0, 0, 0, 1);
    EXPECT_EQ(c.count, 2);
    EXPECT_NEAR(c.ax, -1, 1e-14);
    EXPECT_NEAR(c.ay, 0, 1e-14);
    EXPECT_NEAR(c.bx, 1, 1e-14);
    EXPECT_NEAR(c.by, 0, 1e-14);
}

TEST(LineCircleCross, TouchesWithinTheRoundedDiscriminant) {
    Crossing c = CircleCross(-5, 1, 5, 1, 0, 0, 1);
    // A touch counts once, but both output points are set to the foot of the perpendicular.
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(c.ax, 0);
    EXPECT_EQ(c.ay, 1);
    EXPECT_EQ(c.bx, 0);
    EXPECT_EQ(c.by, 1);

    EXPECT_EQ(CircleCross(-5, 2, 5, 2, 0, 0, 1).count, 0);

    // r^2 - d^2 of -1e-10 (r = 1, d^2 = 1 + 1e-10) still touches at the foot; -2e-10 misses.
    const double touching = std::sqrt(1 + 1e-10);
    c = CircleCross(-5, touching, 5, touching, 0, 0, 1);
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(c.ax, 0);
    EXPECT_EQ(c.ay, touching);
    const double missing = std::sqrt(1 + 2e-10);
    EXPECT_EQ(CircleCross(-5, missing, 5, missing, 0, 0, 1).count, 0);
}

TEST(LineCircleCross, LargeRadiiStillCross) {
    // A truncating cast of s / 1e-10 to an integer would overflow here.
    Crossing c = CircleCross(-1e6, 0, 1e6, 0, 0, 0, 50000);
    // The squared radius is 2.5e9; divided by 1e-10 it gives 2.5e19, more than the 9.2e18 that a
    // signed 64-bit integer holds.
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.ax, 50000);
    EXPECT_EQ(c.bx, -50000);
    c = CircleCross(-10, 0.5, 10, 0.5, 0, 0, 1);
    EXPECT_EQ(c.count, 2);
    // Half the chord is the root of r^2 - d^2, here 1 - 0.25.
    EXPECT_EQ(c.ax, std::sqrt(0.75));
}

TEST(LineCircleCross, MissLeavesOutputsUntouched) {
    // The distinct starting values would reveal any write to the outputs.
    Crossing c{0, 7, 8, 9, 10};
    c.count = LineCircleCross(-5, 2, 5, 2, 0, 0, 1, c.ax, c.ay, c.bx, c.by);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.ax, 7);
    EXPECT_EQ(c.by, 10);
    EXPECT_EQ(CircleCross(0, 0, 1, 0, 0, 0, kNaN).count, 0);
}

Crossing EllipseCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                      double f, double t) {
    Crossing c;
    c.count = LineEllipseCross(x1, y1, x2, y2, cx, cy, r, f, t, c.ax, c.ay, c.bx, c.by);
    return c;
}

TEST(LineEllipseCross, CircleCaseMatchesLineCircleCross) {
    // With flatness 1 and no tilt the ellipse is a circle, so both functions must agree in the
    // count, the order and the points.
    Crossing e = EllipseCross(-3, 0.5, 4, 1.5, 1, 1, 2, 1, 0);
    Crossing c = CircleCross(-3, 0.5, 4, 1.5, 1, 1, 2);
    EXPECT_EQ(e.count, 2);
    EXPECT_EQ(e.count, c.count);
    EXPECT_NEAR(e.ax, c.ax, 1e-14);
    EXPECT_NEAR(e.ay, c.ay, 1e-14);
    EXPECT_NEAR(e.bx, c.bx, 1e-14);
    EXPECT_NEAR(e.by, c.by, 1e-14);
}

TEST(LineEllipseCross, FlattenedAndTilted) {
    Crossing c = EllipseCross(-5, 0.5, 5, 0.5, 0, 0, 2, 0.5, 0);
    EXPECT_EQ(c.count, 2);
    // The half-axes are 2 and 1, so at height 0.5 the crossing lies at 2 * sqrt(1 - 0.25).
    EXPECT_EQ(c.ax, 1.7320508075688772);
    EXPECT_EQ(c.ay, 0.5);
    EXPECT_EQ(c.bx, -1.7320508075688772);
    EXPECT_EQ(c.by, 0.5);
    // The point form returns the same points.
    const LineCrossing p = LineEllipseCrossing({-5, 0.5}, {5, 0.5}, {0, 0}, 2, 0.5, 0);
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(p.a.x, 1.7320508075688772);
    EXPECT_EQ(p.a.y, 0.5);
    EXPECT_EQ(p.b.x, -1.7320508075688772);

    // The quarter turn lays the short half-axis of 1 along x, so the crossings move in from 2 to
    // 1.
    c = EllipseCross(-5, 0, 5, 0, 0, 0, 2, 0.5, PI / 2);
    EXPECT_EQ(c.count, 2);
    EXPECT_NEAR(c.ax, 1, 1e-12);
    EXPECT_NEAR(c.ay, 0, 1e-12);
    EXPECT_NEAR(c.bx, -1, 1e-12);
    EXPECT_NEAR(c.by, 0, 1e-12);
}

TEST(LineEllipseCross, NegativeFlatnessIsTheSameEllipse) {
    Crossing c = EllipseCross(-5, 0.5, 5, 0.5, 0, 0, 2, -0.5, 0);
    EXPECT_EQ(c.count, 2);
    EXPECT_NEAR(c.ax, 1.7320508075688772, 1e-15);
    EXPECT_NEAR(c.ay, 0.5, 1e-15);
    EXPECT_NEAR(c.bx, -1.7320508075688772, 1e-15);
}

TEST(LineEllipseCross, DegenerateShapesGiveNoCrossing) {
    // A radius below the tolerance is no shape to cross. Unlike LineCircleCross, which leaves its
    // outputs alone, this function hands back the line's own ends when there is no crossing.
    Crossing c = EllipseCross(-5, 0.5, 5, 0.25, 0, 0, 0.5e-10, 1, 0);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.ax, -5);
    EXPECT_EQ(c.ay, 0.5);
    EXPECT_EQ(c.bx, 5);
    EXPECT_EQ(c.by, 0.25);

    c = EllipseCross(-5, 0, 5, 0, 0, 0, 2, 0, 0);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.ax, -5);
    EXPECT_EQ(c.bx, 5);

    // An ordinary miss, as the line runs at height 3 above a half-axis of 1; the ends come back
    // here too, compared with room for rounding.
    c = EllipseCross(-5, 3, 5, 3, 0, 0, 2, 0.5, 0);
    EXPECT_EQ(c.count, 0);
    EXPECT_NEAR(c.ax, -5, 1e-14);
    EXPECT_NEAR(c.ay, 3, 1e-14);
}

TEST(ArcPointAt, PointsOfTheFlattenedArc) {
    double px = 0;
    double py = 0;
    ArcPointAt(10, 20, 5, 1, 0, 0, px, py);
    EXPECT_EQ(px, 15);
    EXPECT_EQ(py, 20);

    ArcPointAt(0, 0, 2, 0.5, 90, 90, px, py);
    // Both angles are 90 degrees: the point at 90 on the untilted ellipse is (0, 1), and the tilt
    // turns it to (-1, 0).
    EXPECT_NEAR(px, -1, 1e-14);
    EXPECT_NEAR(py, 0, 1e-14);

    // A radius of exactly 1e-10 already collapses to the centre, and so does a flatness of 1e-10
    // below.
    ArcPointAt(3, 4, 1e-10, 1, 0, 0, px, py);
    EXPECT_EQ(px, 3);
    EXPECT_EQ(py, 4);
    ArcPointAt(3, 4, 1, 1e-10, 0, 90, px, py);
    EXPECT_EQ(px, 3);
    EXPECT_EQ(py, 4);

    // Angles go through the degree factor.
    ArcPointAt(0, 0, 1, 1, 0, 13, px, py);
    EXPECT_EQ(px, std::cos(13 * DegToRad));
    EXPECT_EQ(py, std::sin(13 * DegToRad));
}

}  // namespace
}  // namespace g513
