// SPDX-License-Identifier: MIT
// The edge between the records and the gap filling's geometry: the one place outside the
// exchange library that reads a circle's or an arc's record fields. Every search, index and
// check takes its centres, radii, flatnesses, tilts and end points from here, so that they all
// compute the same expressions on the same numbers.
#pragma once

#include "exchange/records.h"
#include "gapfill/arc_sweep.h"
#include "geometry/plane.h"

namespace g513 {

struct CircleGeometry {
    Point centre;
    double radius = 0;
};

// An arc as its record stores it; the angles in degrees, the start and the end as stored (not
// folded into [0, 360)).
struct ArcGeometry {
    Point centre;
    double radius = 0, flatness = 1, tilt = 0;
    double start = 0, end = 0;
};

inline CircleGeometry GeometryOf(const TEntCircle& c) {
    return {{c.cx, c.cy}, c.cr};
}

inline ArcGeometry GeometryOf(const TEntArc& a) {
    return {{a.cx, a.cy}, a.cr, a.he, a.ka, a.sa, a.ea};
}

// A whole circle or flattened circle: searched by crossing, with no ends.
inline bool IsClosed(const ArcGeometry& g) {
    return IsClosedArc(g.start, g.end);
}

// The point of the arc's curve at parameter angle `deg`, as the host draws it.
inline Point PointAt(const ArcGeometry& g, double deg) {
    Point p;
    ArcPointAt(g.centre.x, g.centre.y, g.radius, g.flatness, g.tilt, deg, p.x, p.y);
    return p;
}

struct EndPoints {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The two ends of an arc: at its angles folded into [0, 360) where a line's end is searched, at
// its stored angles where an arc's end is (and for the ends of a searched arc).
inline EndPoints ArcEnds(const ArcGeometry& g, bool folded) {
    const Point first = PointAt(g, folded ? NormalizeDeg(g.start) : g.start);
    const Point second = PointAt(g, folded ? NormalizeDeg(g.end) : g.end);
    return {first.x, first.y, second.x, second.y};
}

inline EndPoints ArcEnds(const TEntArc& a, bool folded) {
    return ArcEnds(GeometryOf(a), folded);
}

}  // namespace g513
