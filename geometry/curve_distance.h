// SPDX-License-Identifier: MIT
// Distances from a point to the curves of a drawing: to the nearest point of a segment, of a
// circle and of a flattened, tilted arc. They measure how close things come to each other (is an
// end touching something?), never where a gap segment goes.
#pragma once

namespace g513 {

// To the nearest point of the segment from (x1, y1) to (x2, y2); a segment of no length is
// its one point.
double PointSegmentDistance(double px, double py, double x1, double y1, double x2, double y2);

// To the nearest point of the circle about (cx, cy) with radius |r|.
double PointCircleDistance(double px, double py, double cx, double cy, double r);

// To the nearest point of the flattened arc (centre cx, cy, radius r, flatness f, tilt t in
// degrees, as ArcPointAt draws it) from parameter angle `start` through `sweep` degrees (360:
// the whole curve). The result is the distance to a point of the arc as ArcPointAt computes it:
// the nearest of the arc's two ends and of the points of the whole curve whose normal passes
// through (px, py) that lie on the arc. Where ArcPointAt gives the centre for every angle
// (radius or flatness of 1e-10 or less), it is the distance to the centre.
double PointArcDistance(double px, double py, double cx, double cy, double r, double f, double t,
                        double start, double sweep);

}  // namespace g513
