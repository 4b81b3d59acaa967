// SPDX-License-Identifier: MIT
// Plane geometry on points, segments, circles and flattened (elliptic), tilted circles.
// The gap search's ties and bounds depend on the last bits of these results, so each routine
// keeps its order of operations and its own 15-digit PI, and takes its sines, cosines and
// arctangents from the program's own kernels, never from the platform's library, so that
// every system gets the same bits.
#pragma once

#include <bit>
#include <cstdint>

namespace g513 {

// A point, or a vector, of the plane; small enough to pass by value.
struct Point {
    double x = 0, y = 0;
};

// Equal to the last bit, so that 0 and -0 differ: for values that must be the very same, such as
// one place met twice, not only compare equal.
inline bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// The program's own pi, to 15 significant digits (a little below the double nearest pi).
inline constexpr double PI = 3.14159265358979;
// Degrees to radians: multiply by this factor. (a * PI) / 180 differs in the last bit.
inline constexpr double DegToRad = PI / 180;

double RotateX(double x, double y, double cx, double cy, double a);
double RotateY(double x, double y, double cx, double cy, double a);
// The same turns with cos(a) and sin(a) given, for callers that turn many points by one angle:
// RotateX(x, y, cx, cy, a) == RotateXBy(x, y, cx, cy, Cos(a), Sin(a)) to the bit (the kernels').
double RotateXBy(double x, double y, double cx, double cy, double cos_a, double sin_a);
double RotateYBy(double x, double y, double cx, double cy, double cos_a, double sin_a);
void RotatePoint(double x, double y, double cx, double cy, double a, double& rx, double& ry);
void RotatePointDeg(double x, double y, double cx, double cy, double a, double& rx, double& ry);

// Direction of (dx, dy) in [0, 2 PI); 0 for a null vector and within 1e-10 of the +x axis.
double VectorAngle(double dx, double dy);
// The same with atan2(dy, dx) already known, for callers that take many arctangents at once.
double VectorAngleOf(double dx, double dy, double atan2_dy_dx);
// Angle folded into [0, 360); within 1e-10 of 0 or 360 gives 0; infinite or NaN gives 0.
double NormalizeDeg(double a);
double Distance(double x1, double y1, double x2, double y2);

// Point of the flattened arc at parameter angle `phi` (degrees; tilt `t` in degrees).
void ArcPointAt(double cx, double cy, double r, double f, double t, double phi, double& px,
                double& py);

bool SameReal(double a, double b);
bool SamePoint(double x1, double y1, double x2, double y2);

// Where a point lies on a segment, within kNoLength: off it, at its start, at its end or strictly
// between. The start is tested first: a point at both ends of a very short segment is at its start.
enum class OnSegment { off = 0, start = 1, end = 2, between = 3 };

// On the segment from `start` running `len` in the direction `ang` (radians).
OnSegment WhereOnPolarSegment(Point start, double len, double ang, Point p);
// On the segment from `a` to `b`.
OnSegment WhereOnSegment(Point a, Point b, Point p);

// The same as the numbers that commands written for the host know: 0 off, 1 start, 2 end,
// 3 between.
int PointOnPolarSegment(double x0, double y0, double len, double ang, double px, double py);
int PointOnSegment(double x1, double y1, double x2, double y2, double px, double py);

// Crossings of the infinite line through (x1, y1), (x2, y2) with a circle: 0, 1 (touching)
// or 2. Outputs are untouched when there is none.
int LineCircleCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                    double& ax, double& ay, double& bx, double& by);
// Where an infinite line meets a curve: `count` points (0, 1 when touching, or 2), `a` and `b`.
struct LineCrossing {
    int count = 0;
    Point a, b;
};

// Crossings of the infinite line through p1 and p2 with the flattened circle about `centre`
// (radius r, flatness f, tilt t in radians). A radius below kNoLength, or a flatness of 0, gives
// none; with none, a and b are defined all the same (near p1 and p2) but mean nothing.
LineCrossing LineEllipseCrossing(Point p1, Point p2, Point centre, double r, double f, double t);
// The same with the line's points and the results as separate numbers, as commands for the host
// know it: returns the count, and sets (ax, ay) and (bx, by) to a and b.
int LineEllipseCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                     double f, double t, double& ax, double& ay, double& bx, double& by);

}  // namespace g513
