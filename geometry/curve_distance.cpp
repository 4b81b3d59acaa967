// SPDX-License-Identifier: MIT
// Distances from a point to segments, circles and flattened arcs.
//
// The nearest point of an ellipse has no closed form. In the ellipse's own frame, with the
// point (X, Y) and semi-axes M >= m along X and Y, a point of the ellipse is nearest (or
// farthest, or a local extreme) where the line to (X, Y) is normal to it: at
//   (M^2 X / (D + w), m^2 Y / w),  D = M^2 - m^2,
// for a w with G(w) = (M X / (D + w))^2 + (m Y / w)^2 = 1. For w > 0, G falls from infinity
// to 0: one root, the nearest point of the whole curve. For -D < w < 0, G is convex with poles
// at both ends: none or two roots, the other local nearest point inside the curve and a local
// farthest one. Below -D lies the farthest point, which is never a nearest one. A point on the
// major axis (Y = 0) also has the normals at w = 0, the nearest points when it lies inside the
// curve's evolute. Each root is bisected to the last bit of w, and then turned into a
// parameter angle, so that the distance is measured to a point that ArcPointAt gives.
#include "geometry/curve_distance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/plane.h"

namespace g513 {

namespace {

// Bisection halves an interval of doubles to adjacent values well within this many steps for
// any interval that the roots can lie in.
constexpr int kMaxHalvings = 300;

double Square(double v) {
    return v * v;
}

// The w between lo and hi where left_of_root turns from true (at lo) to false (at hi), to the
// last bit.
template <class LeftOfRoot>
double Bisect(double lo, double hi, LeftOfRoot left_of_root) {
    for (int i = 0; i < kMaxHalvings; ++i) {
        const double mid = lo + (hi - lo) / 2;
        if (!(mid > lo && mid < hi)) break;
        if (left_of_root(mid)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo + (hi - lo) / 2;
}

// The point (X, Y) and the ellipse in the frame of its axes, the major one first.
struct AxesFrame {
    double M, m, D, X, Y;

    double G(double w) const {
        const double major = X == 0 ? 0 : Square(M * X / (D + w));
        const double minor = Y == 0 ? 0 : Square(m * Y / w);
        return major + minor;
    }
    // The sign of G's slope.
    bool Falling(double w) const {
        const double dw = D + w;
        return -Square(M * X) / (dw * dw * dw) - Square(m * Y) / (w * w * w) < 0;
    }
};

// Up to six parameter angles (degrees) of points of the ellipse where a local nearest point
// can lie.
struct Angles {
    int n = 0;
    double deg[6] = {};
};

class NormalFeet {
  public:
    // (u, v): the point in the ellipse's frame; a, b: its semi-axes along x and y, both > 0.
    NormalFeet(double u, double v, double a, double b) : a_(a), b_(b), swapped_(a < b) {
        const double M = std::max(a, b), m = std::min(a, b);
        f_ = {M, m, (M - m) * (M + m), swapped_ ? v : u, swapped_ ? u : v};
    }

    Angles Find() {
        Nearest();
        OnMajorAxis();
        Inner();
        return angles_;
    }

  private:
    // The nearest point of the whole curve: the root with w > 0.
    void Nearest() {
        const double reach = std::sqrt(Square(f_.M * f_.X) + Square(f_.m * f_.Y));
        if (!(reach > 0) || !std::isfinite(reach)) return;
        // G(reach) <= 1, since D + w >= w.
        if (!(f_.G(0) > 1)) return;
        AddAt(Bisect(0, reach, [this](double w) { return f_.G(w) > 1; }));
    }

    // A point on the major axis inside the evolute is nearest to the two points at w = 0.
    void OnMajorAxis() {
        if (f_.Y != 0 || !(f_.D > 0)) return;
        const double xe = f_.M * f_.M * f_.X / f_.D;
        if (!(std::fabs(xe) <= f_.M)) return;
        const double ye = f_.m * std::sqrt(1 - Square(xe / f_.M));
        Add(xe, ye);
        Add(xe, -ye);
    }

    // The roots with -D < w < 0, from the minimum of G between its poles.
    void Inner() {
        if (!(f_.D > 0) || f_.X == 0 || f_.Y == 0) return;
        const double bottom = Bisect(-f_.D, 0, [this](double w) { return f_.Falling(w); });
        if (!(f_.G(bottom) <= 1)) return;
        AddAt(Bisect(-f_.D, bottom, [this](double w) { return f_.G(w) > 1; }));
        AddAt(Bisect(bottom, 0, [this](double w) { return f_.G(w) <= 1; }));
    }

    void AddAt(double w) { Add(f_.M * f_.M * f_.X / (f_.D + w), f_.m * f_.m * f_.Y / w); }

    // (xe, ye) along the major and the minor axis.
    void Add(double xe, double ye) {
        const double x = swapped_ ? ye : xe;
        const double y = swapped_ ? xe : ye;
        angles_.deg[angles_.n++] = VectorAngle(x / a_, y / b_) / DegToRad;
    }

    double a_, b_;
    bool swapped_;
    AxesFrame f_{};
    Angles angles_;
};

bool OnArc(double deg, double start, double sweep) {
    return sweep >= 360 || NormalizeDeg(deg - start) <= sweep;
}

}  // namespace

double PointSegmentDistance(Point p, Point a, Point b) {
    const double px = p.x, py = p.y, x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    const double dx = x2 - x1, dy = y2 - y1;
    const double length2 = dx * dx + dy * dy;
    const double along = (px - x1) * dx + (py - y1) * dy;
    if (!(length2 > 0) || along <= 0) return Distance(px, py, x1, y1);
    if (along >= length2) return Distance(px, py, x2, y2);
    // Across the segment: the cross product keeps its accuracy where the point is nearly on it.
    return std::fabs((px - x1) * dy - (py - y1) * dx) / std::sqrt(length2);
}

double PointCircleDistance(Point p, Point centre, double r) {
    return std::fabs(Distance(p.x, p.y, centre.x, centre.y) - std::fabs(r));
}

double PointArcDistance(Point p, Point centre, double r, double f, double t, double start,
                        double sweep) {
    const double px = p.x, py = p.y, cx = centre.x, cy = centre.y;
    double nearest = std::numeric_limits<double>::infinity();
    auto consider = [&](double deg) {
        double x = 0, y = 0;
        ArcPointAt(cx, cy, r, f, t, deg, x, y);
        const double d = Distance(px, py, x, y);
        if (d < nearest) nearest = d;
    };
    consider(start);
    consider(start + sweep);
    // The vertices: cheap, and a sure answer for points on an axis.
    for (const double vertex : {0.0, 90.0, 180.0, 270.0}) {
        if (OnArc(vertex, start, sweep)) consider(vertex);
    }
    const double a = r, b = r * f;
    if (a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b)) {
        double u = 0, v = 0;
        RotatePointDeg(px, py, cx, cy, -t, u, v);
        const Angles feet = NormalFeet(u - cx, v - cy, a, b).Find();
        for (int k = 0; k < feet.n; ++k) {
            if (OnArc(feet.deg[k], start, sweep)) consider(feet.deg[k]);
        }
    }
    return nearest;
}

}  // namespace g513
