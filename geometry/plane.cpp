// SPDX-License-Identifier: MIT
// Plane geometry on points, segments, circles and flattened, tilted circles. Each expression
// keeps its order of operations: the gap search compares these results to the last bit.
#include "geometry/plane.h"

#include <cmath>

#include "geometry/math_kernels.h"
#include "geometry/tolerances.h"

namespace g513 {

namespace {

constexpr double kFullTurn = 2 * PI;  // 6.28318530717958

// Beyond this many degrees the folding loops would take long, and from 2^56 on they never end
// (adding 360 no longer changes the angle). Up to there every step of theirs is exact, so
// std::fmod gives their own result; beyond, it gives the exact remainder.
constexpr double kLoopLimitDeg = 36000;

}  // namespace

double RotateXBy(double x, double y, double cx, double cy, double cos_a, double sin_a) {
    return cx + cos_a * (x - cx) - sin_a * (y - cy);
}

double RotateYBy(double x, double y, double cx, double cy, double cos_a, double sin_a) {
    return cy + sin_a * (x - cx) + cos_a * (y - cy);
}

double RotateX(double x, double y, double cx, double cy, double a) {
    double sin_a, cos_a;
    kernels::SinCos(a, sin_a, cos_a);
    return RotateXBy(x, y, cx, cy, cos_a, sin_a);
}

double RotateY(double x, double y, double cx, double cy, double a) {
    double sin_a, cos_a;
    kernels::SinCos(a, sin_a, cos_a);
    return RotateYBy(x, y, cx, cy, cos_a, sin_a);
}

// Both coordinates come from the unturned point, also when the outputs are the inputs' variables.
void RotatePoint(double x, double y, double cx, double cy, double a, double& rx, double& ry) {
    const double turnedX = RotateX(x, y, cx, cy, a);
    const double turnedY = RotateY(x, y, cx, cy, a);
    rx = turnedX;
    ry = turnedY;
}

void RotatePointDeg(double x, double y, double cx, double cy, double a, double& rx, double& ry) {
    RotatePoint(x, y, cx, cy, a * DegToRad, rx, ry);
}

double VectorAngle(double dx, double dy) {
    return VectorAngleOf(dx, dy, kernels::Atan2(dy, dx));
}

double VectorAngleOf(double dx, double dy, double atan2_dy_dx) {
    if (std::fabs(dx) < kNullVector && std::fabs(dy) < kNullVector) return 0;
    double t = atan2_dy_dx;
    if (SameReal(t, 0)) return 0;
    if (t < 0) t += kFullTurn;
    return t;
}

double NormalizeDeg(double a) {
    if (!std::isfinite(a)) return 0;
    if (std::fabs(a) > kLoopLimitDeg) a = std::fmod(a, 360.0);
    while (a < 0) a += 360;
    while (a >= 360) a -= 360;
    if (std::fabs(a) <= kNoLength || std::fabs(std::fabs(a) - 360) <= kNoLength) {
        return 0;
    }
    return a;
}

double Distance(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

void ArcPointAt(double cx, double cy, double r, double f, double t, double phi, double& px,
                double& py) {
    px = cx;
    py = cy;
    if (r <= kNoLength || f <= kNoLength) return;
    double sin_phi, cos_phi;
    kernels::SinCos(phi * DegToRad, sin_phi, cos_phi);
    const double x = cx + r * cos_phi;
    const double y = cy + r * f * sin_phi;
    RotatePointDeg(x, y, cx, cy, t, px, py);
}

bool SameReal(double a, double b) {
    return std::fabs(b - a) <= kNoLength;
}

bool SamePoint(double x1, double y1, double x2, double y2) {
    return SameReal(x1, x2) && SameReal(y1, y2);
}

OnSegment WhereOnPolarSegment(Point start, double len, double ang, Point p) {
    double rx = 0;
    double ry = 0;
    RotatePoint(p.x, p.y, start.x, start.y, -ang, rx, ry);
    if (!SameReal(start.y, ry)) return OnSegment::off;
    if (SameReal(start.x, rx)) return OnSegment::start;
    if (SameReal(start.x + len, rx)) return OnSegment::end;
    if (start.x < rx && rx < start.x + len) return OnSegment::between;
    return OnSegment::off;
}

OnSegment WhereOnSegment(Point a, Point b, Point p) {
    return WhereOnPolarSegment(a, Distance(a.x, a.y, b.x, b.y), VectorAngle(b.x - a.x, b.y - a.y),
                               p);
}

int PointOnPolarSegment(double x0, double y0, double len, double ang, double px, double py) {
    return static_cast<int>(WhereOnPolarSegment({x0, y0}, len, ang, {px, py}));
}

int PointOnSegment(double x1, double y1, double x2, double y2, double px, double py) {
    return static_cast<int>(WhereOnSegment({x1, y1}, {x2, y2}, {px, py}));
}

// The discriminant r^2 - d^2 is rounded to whole steps of 1e-10 in double: an integer cast
// would overflow for ordinary radii. A NaN discriminant counts as a miss.
int LineCircleCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                    double& ax, double& ay, double& bx, double& by) {
    const double theta = VectorAngle(x2 - x1, y2 - y1);
    const double d = RotateY(x1, y1, cx, cy, -theta) - cy;
    const double s = r * r - d * d;
    const double n = std::trunc(s / kNoLength + 0.5);
    if (!(n >= 0)) return 0;
    int count = 1;
    double u = 0;
    if (n >= 1) {
        u = std::sqrt(s);
        count = 2;
    }
    double sn, c;
    kernels::SinCos(theta, sn, c);
    ax = cx + u * c - d * sn;
    ay = cy + u * sn + d * c;
    bx = cx - u * c - d * sn;
    by = cy - u * sn + d * c;
    return count;
}

// A flatness of 0 squeezes the shape to a segment, which no line crosses in two defined
// points: 0 crossings, the outputs holding the line's points as for any miss. A negative
// flatness describes the same ellipse traced the other way and is computed as written.
LineCrossing LineEllipseCrossing(Point p1, Point p2, Point centre, double r, double f, double t) {
    if (std::fabs(r) < kNoLength || f == 0) return {0, p1, p2};
    const double cx = centre.x, cy = centre.y;
    const double u1 = RotateX(p1.x - cx, p1.y - cy, 0, 0, -t);
    const double w1 = RotateY(p1.x - cx, p1.y - cy, 0, 0, -t) / f;
    const double u2 = RotateX(p2.x - cx, p2.y - cy, 0, 0, -t);
    const double w2 = RotateY(p2.x - cx, p2.y - cy, 0, 0, -t) / f;
    double au = u1;
    double aw = w1;
    double bu = u2;
    double bw = w2;
    LineCrossing c;
    c.count = LineCircleCross(u1, w1, u2, w2, 0, 0, r, au, aw, bu, bw);
    c.a = {cx + RotateX(au, aw * f, 0, 0, t), cy + RotateY(au, aw * f, 0, 0, t)};
    c.b = {cx + RotateX(bu, bw * f, 0, 0, t), cy + RotateY(bu, bw * f, 0, 0, t)};
    return c;
}

int LineEllipseCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                     double f, double t, double& ax, double& ay, double& bx, double& by) {
    const LineCrossing c = LineEllipseCrossing({x1, y1}, {x2, y2}, {cx, cy}, r, f, t);
    ax = c.a.x;
    ay = c.a.y;
    bx = c.b.x;
    by = c.b.y;
    return c.count;
}

}  // namespace g513
