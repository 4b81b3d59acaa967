// SPDX-License-Identifier: MIT
// The elements a drawing gives the gap filling: its lines, circles and arcs in the records of
// the exchange library, each table in the drawing's order. Entities are placed here, through
// the map of the inserts they come from, by the rules that make lines, circles and arcs of
// them; the elements the exchange writer would drop (no length, no radius, no flatness) are
// dropped here too, so that the tables read the same when written out and read back.
#pragma once

#include <cstdint>
#include <vector>

#include "dxf/placement.h"
#include "exchange/records.h"

namespace g513::dxf {

class Elements {
  public:
    std::vector<TEntLine> lines;
    std::vector<TEntCircle> circles;
    std::vector<TEntArc> arcs;
    // Elements left out because a value is infinite or not a number (after the map of an
    // insert of huge scale, say).
    uint64_t out_of_range = 0;

    void Line(const Placement& p, double x1, double y1, double x2, double y2);
    void Circle(const Placement& p, double cx, double cy, double r);
    // A circular arc, counter-clockwise from `sa` to `ea` (degrees).
    void Arc(const Placement& p, double cx, double cy, double r, double sa, double ea);
    // An elliptic arc: the end of its major axis at (cx + mx, cy + my), its minor axis `ratio`
    // times as long, counter-clockwise from parameter `s` to `e` (degrees).
    void Ellipse(const Placement& p, double cx, double cy, double mx, double my, double ratio,
                 double s, double e);
    // A segment of a polyline from (x1, y1) to (x2, y2) with its bulge: the tangent of a quarter
    // of the included angle, positive counter-clockwise; 0 for a straight segment.
    void Segment(const Placement& p, double x1, double y1, double x2, double y2, double bulge);

    uint64_t Count() const { return lines.size() + circles.size() + arcs.size(); }

  private:
    void AddArc(double cx, double cy, double r, double sa, double ea, double he, double ka);
    // The arc c + u·cos t + v·sin t for t from s to e (degrees), u and v any two conjugate
    // semi-diameters, as the records hold an ellipse: major axis, flatness and tilt.
    void ConjugateArc(double cx, double cy, double ux, double uy, double vx, double vy, double s,
                      double e);
};

// The direction of (x, y) in degrees, in (-180, 180]; exact along the axes.
double DirectionDeg(double x, double y);

}  // namespace g513::dxf
