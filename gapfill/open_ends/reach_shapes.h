// SPDX-License-Identifier: MIT
// The shapes an end of the open-ends check can touch (a segment, a circle, an arc) measured
// against the reach, the shortest gap and its slack: whether a shape passes within the reach of
// a point, and the box and the ring about a centre that hold every point within the reach of
// it, widened by the rounding at the shape's magnitude so that an index built on them never
// drops a pair that the distance itself would find touching. Ends and shapes with an infinite
// or undefined value touch nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "gapfill/arc_sweep.h"
#include "gapfill/element_geometry.h"
#include "gapfill/open_ends/ring_box_tree.h"
#include "geometry/curve_distance.h"
#include "geometry/plane.h"
#include "geometry/tolerances.h"

namespace g513 {

inline bool AllFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// A line of the selection or a new segment: both touch as the segment between their ends.
struct SegmentShape {
    Point a, b;
};

// What the touching test needs of an arc beyond its geometry, worked out once.
struct ArcShape {
    bool finite;
    // Every point at the centre, as ArcPointAt gives it for a radius or flatness of 1e-10 or
    // less.
    bool collapsed;
    double start, sweep;  // from the folded start angle; 360 for a closed arc
    double a, b;          // the semi-axes, along the arc's own x and y
    double cos_tilt, sin_tilt;
};

inline ArcShape ShapeOf(const ArcGeometry& g) {
    ArcShape shape{};
    const Point c = g.centre;
    shape.finite = AllFinite({c.x, c.y, g.radius, g.flatness, g.tilt, g.start, g.end});
    if (!shape.finite) return shape;
    const Point p0 = PointAt(g, 0), p90 = PointAt(g, 90);
    shape.collapsed = p0.x == c.x && p0.y == c.y && p90.x == c.x && p90.y == c.y;
    const double sweep = ArcSweep(g.start, g.end);
    shape.start = NormalizeDeg(g.start);
    shape.sweep = sweep == 0 ? 360 : sweep;
    shape.a = g.radius;
    shape.b = g.radius * g.flatness;
    ArcPointAt(0, 0, 1, 1, g.tilt, 0, shape.cos_tilt, shape.sin_tilt);
    return shape;
}

// An arc of the selection: its geometry and its shape.
struct ArcElement {
    ArcGeometry geometry;
    const ArcShape& shape;
};

class ReachShapes {
  public:
    using Box = std::array<double, 4>;  // lo x, lo y, hi x, hi y

    explicit ReachShapes(double reach) : reach_(reach) {}

    // Whether the shape passes within the reach of p.
    bool Reaches(const SegmentShape& s, Point p) const {
        return AllFinite({s.a.x, s.a.y, s.b.x, s.b.y}) &&
               PointSegmentDistance(p, s.a, s.b) <= reach_;
    }
    bool Reaches(const CircleGeometry& c, Point p) const {
        return AllFinite({c.centre.x, c.centre.y, c.radius}) &&
               PointCircleDistance(p, c.centre, c.radius) <= reach_;
    }
    bool Reaches(const ArcElement& arc, Point p) const {
        const ArcGeometry& a = arc.geometry;
        const ArcShape& shape = arc.shape;
        if (!shape.finite) return false;
        if (shape.collapsed) return Distance(p.x, p.y, a.centre.x, a.centre.y) <= reach_;
        if (FarFromCurve(a.centre, shape, p)) return false;
        return PointArcDistance(p, a.centre, a.radius, a.flatness, a.tilt, shape.start,
                                shape.sweep) <= reach_;
    }

    // The box around every point within the reach of the shape; false for a shape that
    // touches nothing.
    bool BoxOf(const SegmentShape& s, Box& box) const {
        const double x1 = s.a.x, y1 = s.a.y, x2 = s.b.x, y2 = s.b.y;
        if (!AllFinite({x1, y1, x2, y2})) return false;
        const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
        return CentredBox(cx, cy, std::fabs(x2 - x1) / 2, std::fabs(y2 - y1) / 2,
                          std::fabs(x1) + std::fabs(y1) + std::fabs(x2) + std::fabs(y2), box);
    }
    bool BoxOf(const CircleGeometry& c, Box& box) const {
        const double r = std::fabs(c.radius);
        return AllFinite({c.centre.x, c.centre.y, c.radius}) &&
               CentredBox(c.centre.x, c.centre.y, r, r, r, box);
    }
    // The whole curve's box: half widths from the semi-axes turned by the tilt.
    bool BoxOf(const ArcElement& arc, Box& box) const {
        const Point centre = arc.geometry.centre;
        const ArcShape& shape = arc.shape;
        if (!shape.finite) return false;
        if (shape.collapsed) return CentredBox(centre.x, centre.y, 0, 0, 0, box);
        const double c = shape.cos_tilt, s = shape.sin_tilt;
        const double major = shape.a, minor = shape.b;
        const double hx = std::sqrt(major * c * major * c + minor * s * minor * s);
        const double hy = std::sqrt(major * s * major * s + minor * c * minor * c);
        return CentredBox(centre.x, centre.y, hx, hy, std::max(major, minor), box);
    }

    // A ring about a centre that holds every point within the reach of the shape, widened as
    // its box is; for a shape that has a box.
    Ring RingOf(const SegmentShape& s) const {
        // Every point of a segment lies within half its length of its middle.
        const double x1 = s.a.x, y1 = s.a.y, x2 = s.b.x, y2 = s.b.y;
        const double half = Distance(x1, y1, x2, y2) / 2;
        return CentredRing((x1 + x2) / 2, (y1 + y2) / 2, 0, half,
                           std::fabs(x1) + std::fabs(y1) + std::fabs(x2) + std::fabs(y2));
    }
    Ring RingOf(const CircleGeometry& c) const {
        const double r = std::fabs(c.radius);
        return CentredRing(c.centre.x, c.centre.y, r, r);
    }
    Ring RingOf(const ArcElement& arc) const {
        const Point c = arc.geometry.centre;
        const ArcShape& shape = arc.shape;
        if (shape.collapsed) return CentredRing(c.x, c.y, 0, 0);
        const double major = std::fabs(shape.a), minor = std::fabs(shape.b);
        return CentredRing(c.x, c.y, std::min(major, minor), std::max(major, minor));
    }

  private:
    // Rounding of the distances at the magnitude of the coordinates, many times over: the
    // boxes that select the pairs to test, and the quick rejection of an arc, are widened by
    // it, so that they never drop a pair that the distance itself would find touching.
    static double RoundingMargin(double magnitude) { return kPruneSlack * (1 + magnitude); }

    // Spares most pairs the search for the nearest point. Scaling the curve's frame by 1/a
    // and 1/b makes the curve the unit circle and moves no two points further apart than
    // 1/min(a, b) times their distance, so a point within d of the curve has a scaled radius
    // within d / min(a, b) of 1.
    bool FarFromCurve(Point centre, const ArcShape& shape, Point p) const {
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        const double u = shape.cos_tilt * dx + shape.sin_tilt * dy;
        const double v = shape.cos_tilt * dy - shape.sin_tilt * dx;
        const double scaled =
            std::sqrt((u / shape.a) * (u / shape.a) + (v / shape.b) * (v / shape.b));
        const double margin = reach_ + RoundingMargin(std::fabs(centre.x) + std::fabs(centre.y) +
                                                      std::max(shape.a, shape.b));
        return std::fabs(scaled - 1) * std::min(shape.a, shape.b) > margin;
    }

    // The ring from `inner` to `outer` about (cx, cy), widened as CentredBox widens a box.
    Ring CentredRing(double cx, double cy, double inner, double outer, double size = 0) const {
        const double grow =
            reach_ + RoundingMargin(std::fabs(cx) + std::fabs(cy) + std::max(outer, size));
        return {cx, cy, std::max(0.0, inner - grow), outer + grow};
    }

    // The box of half widths hx, hy about (cx, cy), widened by the reach and the rounding at
    // the magnitude of the centre and `size`.
    bool CentredBox(double cx, double cy, double hx, double hy, double size, Box& box) const {
        const double grow = reach_ + RoundingMargin(std::fabs(cx) + std::fabs(cy) + size);
        box = {cx - hx - grow, cy - hy - grow, cx + hx + grow, cy + hy + grow};
        return AllFinite({box[0], box[1], box[2], box[3]});
    }

    double reach_;
};

}  // namespace g513
