// SPDX-License-Identifier: MIT
// Plane geometry on points, segments, circles and flattened (elliptic), tilted circles.
// The gap search's ties and bounds depend on the last bits of these results, so each routine
// keeps its order of operations and its own 15-digit PI, and takes its sines, cosines and
// arctangents from the program's own kernels, never from the platform's library, so that
// every system gets the same bits.
#pragma once

namespace g513 {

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

// 0 off the segment, 1 at its start, 2 at its end, 3 strictly between (tolerance 1e-10).
int PointOnPolarSegment(double x0, double y0, double len, double ang, double px, double py);
int PointOnSegment(double x1, double y1, double x2, double y2, double px, double py);

// Crossings of the infinite line through (x1, y1), (x2, y2) with a circle: 0, 1 (touching)
// or 2. Outputs are untouched when there is none.
int LineCircleCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                    double& ax, double& ay, double& bx, double& by);
// The same with a flattened circle (flatness f, tilt t in radians). A flatness of 0 gives 0.
int LineEllipseCross(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                     double f, double t, double& ax, double& ay, double& bx, double& by);

}  // namespace g513
