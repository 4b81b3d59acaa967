// SPDX-License-Identifier: MIT
// Where the entities of a block land in the drawing: the map of an insert (base point, scales,
// rotation, insertion point, the array step of a multiple insert, the mirror of a downward
// extrusion), composed down the nesting of inserts.
#pragma once

#include <cstdint>

namespace g513::dxf {

// A map of the plane: x' = a x + b y + tx, y' = c x + d y + ty. When it keeps shapes (equal
// scales along both axes: `similar`), it scales lengths by `scale` and turns a direction of θ
// degrees into `turn` + θ, or `turn` − θ when it mirrors. The identity is kept apart so that
// the drawing's own entities keep their values to the bit.
struct Placement {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool identity = true;
    bool similar = true;
    bool mirrored = false;
    double scale = 1;
    double turn = 0;

    void Apply(double& x, double& y) const {
        if (identity) return;
        const double px = x, py = y;
        x = a * px + b * py + tx;
        y = c * px + d * py + ty;
    }
};

// `inner` first, then `outer`.
Placement Compose(const Placement& outer, const Placement& inner);

// The mirror of an object's coordinate system whose extrusion is (0, 0, -1): its x axis points
// to the world's -x, its y axis along the world's y.
Placement DownwardMirror();

// What an insert says about its placement: the insertion point, the scales, the rotation (in
// degrees), the step between the columns and the rows of a multiple insert, and whether its
// extrusion is (0, 0, -1).
struct InsertFrame {
    double x = 0, y = 0;
    double sx = 1, sy = 1;
    double rotation = 0;
    double column_step = 0, row_step = 0;
    bool downward = false;
};

// The map of column `column` and row `row` of an insert of a block whose base point is
// (base_x, base_y): the block's point p lands at insertion + R(rotation)·(S·(p − base) + (column
// · column step, row · row step)), mirrored when the extrusion points down.
Placement InsertPlacement(const InsertFrame& frame, double base_x, double base_y, int64_t column,
                          int64_t row);

// cos and sin of an angle in degrees, exact for the multiples of 90 degrees.
void CosSinDeg(double degrees, double& cos_a, double& sin_a);

}  // namespace g513::dxf
