// SPDX-License-Identifier: MIT
// The points each element offers to a searched end.
#include "gapfill/search/target_offers.h"

#include <cmath>
#include <numbers>

#include "geometry/plane.h"
#include "geometry/tolerances.h"

namespace g513 {

namespace {

// A touching line gives its one point once; a cutting line both.
Crossings Found(int n, double ax, double ay, double bx, double by) {
    Crossings c;
    c.n = n == 2 ? 2 : (n == 0 ? 0 : 1);
    c.x[0] = ax;
    c.y[0] = ay;
    c.x[1] = bx;
    c.y[1] = by;
    return c;
}

}  // namespace

Crossings LineCrossings(double x1, double y1, double x2, double y2, const TEntCircle& c) {
    const CircleGeometry g = GeometryOf(c);
    double ax = 0, ay = 0, bx = 0, by = 0;
    const int n = LineCircleCross(x1, y1, x2, y2, g.centre.x, g.centre.y, g.radius, ax, ay, bx, by);
    return Found(n, ax, ay, bx, by);
}

bool CrossedAsCircle(double flatness) {
    return std::fabs(flatness - 1) <= kNoLength;
}

Crossings LineCrossings(double x1, double y1, double x2, double y2, const TEntArc& closed) {
    const ArcGeometry g = GeometryOf(closed);
    double ax = 0, ay = 0, bx = 0, by = 0;
    int n = 0;
    if (CrossedAsCircle(g.flatness)) {
        n = LineCircleCross(x1, y1, x2, y2, g.centre.x, g.centre.y, g.radius, ax, ay, bx, by);
    } else if (g.flatness != 0) {
        // The tilt is converted with the full double pi here, unlike everywhere else.
        const double tilt = g.tilt / 180 * std::numbers::pi;
        const LineCrossing c =
            LineEllipseCrossing({x1, y1}, {x2, y2}, g.centre, g.radius, g.flatness, tilt);
        return Found(c.count, c.a.x, c.a.y, c.b.x, c.b.y);
    }
    return Found(n, ax, ay, bx, by);
}

Ellipse SearchedArcEllipse(const TEntArc& a) {
    const ArcGeometry g = GeometryOf(a);
    return {g.centre.x, g.centre.y, g.radius, g.flatness, NormalizeDeg(g.tilt) * DegToRad};
}

Ellipse TargetEllipse(const TEntCircle& c) {
    const CircleGeometry g = GeometryOf(c);
    return {g.centre.x, g.centre.y, g.radius, 1, 0};
}

Ellipse TargetEllipse(const TEntArc& a) {
    const ArcGeometry g = GeometryOf(a);
    return {g.centre.x, g.centre.y, g.radius, g.flatness, g.tilt * DegToRad};
}

}  // namespace g513
