// SPDX-License-Identifier: MIT
// The maps of inserts and their composition.
#include "dxf/placement.h"

#include <cmath>
#include <numbers>

#include "geometry/math_kernels.h"

namespace g513::dxf {

namespace {

// A turn by degrees, with the angle map of a rotation.
Placement Rotation(double degrees) {
    Placement p;
    if (degrees == 0) return p;
    CosSinDeg(degrees, p.a, p.c);
    p.b = -p.c;
    p.d = p.a;
    p.turn = degrees;
    p.identity = false;
    return p;
}

Placement Translation(double x, double y) {
    Placement p;
    if (x == 0 && y == 0) return p;
    p.tx = x;
    p.ty = y;
    p.identity = false;
    return p;
}

// Scales along the axes. Equal magnitudes keep shapes: a negative scale along one axis mirrors
// (x: a direction θ goes to 180 − θ; y: to −θ), along both it is a half turn.
Placement Scaling(double sx, double sy) {
    Placement p;
    if (sx == 1 && sy == 1) return p;
    p.a = sx;
    p.d = sy;
    p.identity = false;
    p.similar = std::fabs(sx) == std::fabs(sy);
    p.scale = std::fabs(sx);
    p.mirrored = (sx < 0) != (sy < 0);
    if (sx < 0) p.turn = 180;
    return p;
}

}  // namespace

void CosSinDeg(double degrees, double& cos_a, double& sin_a) {
    const double folded = std::fmod(degrees, 360.0);
    const double turn = folded < 0 ? folded + 360 : folded;
    if (turn == 0 || turn == 90 || turn == 180 || turn == 270) {
        static constexpr double kCos[] = {1, 0, -1, 0};
        static constexpr double kSin[] = {0, 1, 0, -1};
        const int quarter = static_cast<int>(turn / 90);
        cos_a = kCos[quarter];
        sin_a = kSin[quarter];
        return;
    }
    kernels::SinCos(degrees * (std::numbers::pi / 180), sin_a, cos_a);
}

Placement Compose(const Placement& outer, const Placement& inner) {
    if (inner.identity) return outer;
    if (outer.identity) return inner;
    Placement p;
    p.identity = false;
    p.a = outer.a * inner.a + outer.b * inner.c;
    p.b = outer.a * inner.b + outer.b * inner.d;
    p.c = outer.c * inner.a + outer.d * inner.c;
    p.d = outer.c * inner.b + outer.d * inner.d;
    p.tx = outer.a * inner.tx + outer.b * inner.ty + outer.tx;
    p.ty = outer.c * inner.tx + outer.d * inner.ty + outer.ty;
    p.similar = outer.similar && inner.similar;
    p.mirrored = outer.mirrored != inner.mirrored;
    p.scale = outer.scale * inner.scale;
    // outer(inner(θ)) = outer.turn ± (inner.turn ± θ)
    p.turn = outer.mirrored ? outer.turn - inner.turn : outer.turn + inner.turn;
    return p;
}

Placement DownwardMirror() {
    Placement p;
    p.a = -1;
    p.identity = false;
    p.mirrored = true;
    p.turn = 180;
    return p;
}

Placement InsertPlacement(const InsertFrame& frame, double base_x, double base_y, int64_t column,
                          int64_t row) {
    Placement p = Translation(-base_x, -base_y);
    p = Compose(Scaling(frame.sx, frame.sy), p);
    p = Compose(Translation(static_cast<double>(column) * frame.column_step,
                            static_cast<double>(row) * frame.row_step),
                p);
    p = Compose(Rotation(frame.rotation), p);
    p = Compose(Translation(frame.x, frame.y), p);
    if (frame.downward) p = Compose(DownwardMirror(), p);
    return p;
}

}  // namespace g513::dxf
