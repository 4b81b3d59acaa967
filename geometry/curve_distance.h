// SPDX-License-Identifier: MIT
// Distances from a point to the curves of a drawing: to the nearest point of a segment, of a
// circle and of a flattened, tilted arc. They measure how close things come to each other (is an
// end touching something?), never where a gap segment goes.
#pragma once

#include "geometry/plane.h"

namespace g513 {

// To the nearest point of the segment from a to b; a segment of no length is its one point.
double PointSegmentDistance(Point p, Point a, Point b);

// To the nearest point of the circle about `centre` with radius |r|.
double PointCircleDistance(Point p, Point centre, double r);

// To the nearest point of the flattened arc (radius r, flatness f, tilt t in degrees, as
// ArcPointAt draws it) from parameter angle `start` through `sweep` degrees (360: the whole
// curve). The result is the distance to a point of the arc as ArcPointAt computes it: the
// nearest of the arc's two ends and of the points of the whole curve whose normal passes through
// p that lie on the arc. Where ArcPointAt gives the centre for every angle (radius or flatness
// of 1e-10 or less), it is the distance to the centre.
double PointArcDistance(Point p, Point centre, double r, double f, double t, double start,
                        double sweep);

}  // namespace g513
