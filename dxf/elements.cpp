// SPDX-License-Identifier: MIT
// Lines, circles and arcs of the drawing's entities, placed and filtered by the drop rules.
#include "dxf/elements.h"

#include <cmath>
#include <numbers>

#include "exchange/entity_rules.h"
#include "geometry/math_kernels.h"
#include "geometry/tolerances.h"

namespace g513::dxf {

namespace {

constexpr double kRadToDeg = 180 / std::numbers::pi;

bool Finite(std::initializer_list<double> values) {
    for (const double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

}  // namespace

double DirectionDeg(double x, double y) {
    if (y == 0) return x < 0 ? 180 : 0;
    if (x == 0) return y < 0 ? -90 : 90;
    return kernels::Atan2(y, x) * kRadToDeg;
}

void Elements::Line(const Placement& p, double x1, double y1, double x2, double y2) {
    p.Apply(x1, y1);
    p.Apply(x2, y2);
    if (!Finite({x1, y1, x2, y2})) {
        ++out_of_range;
        return;
    }
    if (entity_rules::SamePt(x1, y1, x2, y2)) return;
    TEntLine& l = lines.emplace_back();
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
}

void Elements::Circle(const Placement& p, double cx, double cy, double r) {
    if (!p.similar) {
        // Unequal scales make an ellipse of it, closed.
        p.Apply(cx, cy);
        ConjugateArc(cx, cy, p.a * r, p.c * r, p.b * r, p.d * r, 0, 360);
        return;
    }
    p.Apply(cx, cy);
    r *= p.scale;
    if (!Finite({cx, cy, r})) {
        ++out_of_range;
        return;
    }
    if (entity_rules::CircleDropped(r)) return;
    TEntCircle& c = circles.emplace_back();
    c.cx = cx;
    c.cy = cy;
    c.cr = r;
}

void Elements::Arc(const Placement& p, double cx, double cy, double r, double sa, double ea) {
    p.Apply(cx, cy);
    if (!p.similar) {
        ConjugateArc(cx, cy, p.a * r, p.c * r, p.b * r, p.d * r, sa, ea);
        return;
    }
    if (p.identity) return AddArc(cx, cy, r, sa, ea, 1, 0);
    // A mirror runs the arc the other way: its end becomes the start.
    if (p.mirrored) return AddArc(cx, cy, r * p.scale, p.turn - ea, p.turn - sa, 1, 0);
    AddArc(cx, cy, r * p.scale, p.turn + sa, p.turn + ea, 1, 0);
}

void Elements::Ellipse(const Placement& p, double cx, double cy, double mx, double my, double ratio,
                       double s, double e) {
    p.Apply(cx, cy);
    if (!p.similar) {
        ConjugateArc(cx, cy, p.a * mx + p.b * my, p.c * mx + p.d * my,
                     ratio * (-p.a * my + p.b * mx), ratio * (-p.c * my + p.d * mx), s, e);
        return;
    }
    const double r = kernels::Hypot(mx, my) * p.scale;
    const double tilt = DirectionDeg(mx, my);
    if (p.identity) return AddArc(cx, cy, r, s, e, ratio, tilt);
    // Mirrored, the point at parameter t lies at parameter -t of the mirrored axes.
    if (p.mirrored) return AddArc(cx, cy, r, -e, -s, ratio, p.turn - tilt);
    AddArc(cx, cy, r, s, e, ratio, p.turn + tilt);
}

void Elements::Segment(const Placement& p, double x1, double y1, double x2, double y2,
                       double bulge) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double chord = kernels::Hypot(dx, dy);
    // An arc that strays from its chord by no more than the smallest length is the chord.
    if (bulge == 0 || !(std::fabs(bulge) * chord / 2 > kNoLength)) {
        return Line(p, x1, y1, x2, y2);
    }
    // A clockwise bulge runs from the first point to the second the other way round: it is the
    // counter-clockwise arc from the second point to the first, so the second point becomes
    // the arc's start.
    double ax = x1, ay = y1, bx = x2, by = y2, b = bulge;
    if (b < 0) {
        ax = x2, ay = y2, bx = x1, by = y1, b = -b;
    }
    // The centre lies off the chord's middle along its left normal, by (1 - b²) / 4b chords.
    const double ux = bx - ax, uy = by - ay;
    const double offset = (1 - b * b) / (4 * b);
    const double cx = (ax + bx) / 2 - offset * uy;
    const double cy = (ay + by) / 2 + offset * ux;
    const double r = chord * (1 + b * b) / (4 * b);
    Arc(p, cx, cy, r, DirectionDeg(ax - cx, ay - cy), DirectionDeg(bx - cx, by - cy));
}

void Elements::AddArc(double cx, double cy, double r, double sa, double ea, double he, double ka) {
    if (!Finite({cx, cy, r, sa, ea, he, ka})) {
        ++out_of_range;
        return;
    }
    if (entity_rules::ArcDropped(r, he)) return;
    TEntArc& a = arcs.emplace_back();
    a.cx = cx;
    a.cy = cy;
    a.cr = r;
    a.sa = sa;
    a.ea = ea;
    a.he = he;
    a.ka = ka;
}

// The longest semi-diameter lies at the parameter t0 where |u cos t + v sin t| is largest:
// tan 2·t0 = 2 u·v / (|u|² − |v|²). The axes there are the major axis and, a quarter turn on,
// the minor one; the parameters shift by t0. Conjugates of a clockwise pair (u × v < 0) are
// first made counter-clockwise by reversing v, which runs the parameters backwards.
void Elements::ConjugateArc(double cx, double cy, double ux, double uy, double vx, double vy,
                            double s, double e) {
    if (ux * vy - uy * vx < 0) {
        vx = -vx, vy = -vy;
        const double start = -e;
        e = -s;
        s = start;
    }
    const double uu = ux * ux + uy * uy, vv = vx * vx + vy * vy, uv = ux * vx + uy * vy;
    const double t0 = kernels::Atan2(2 * uv, uu - vv) / 2;
    double cos_t0 = 1, sin_t0 = 0;
    if (t0 != 0) kernels::SinCos(t0, sin_t0, cos_t0);
    const double mx = ux * cos_t0 + vx * sin_t0, my = uy * cos_t0 + vy * sin_t0;
    const double nx = vx * cos_t0 - ux * sin_t0, ny = vy * cos_t0 - uy * sin_t0;
    const double r = kernels::Hypot(mx, my);
    const double shift = t0 * kRadToDeg;
    AddArc(cx, cy, r, s - shift, e - shift, kernels::Hypot(nx, ny) / r, DirectionDeg(mx, my));
}

}  // namespace g513::dxf
