// SPDX-License-Identifier: MIT
// Rules that decide whether an element is dropped and how its values are normalised. The entity
// commands and the entity builder share them, so that an element is treated the same whether it
// is written at once or stored first and written later.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/tolerances.h"

namespace g513::entity_rules {

// Two points are one when both coordinates differ by less than kNoLength.
inline bool SamePt(double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) < kNoLength && std::fabs(y1 - y2) < kNoLength;
}

// A text or a dimension text needs a direction vector that is not null.
inline bool NullTextVector(double x2, double y2) {
    return std::fabs(x2) <= kNoLength && std::fabs(y2) <= kNoLength;
}

// A text of blanks, full-width spaces and control characters only is not an element.
bool BlankText(std::string_view m);

// Mark codes outside -7 to 11 are unknown to the host and become the default -3; a scale of
// (almost) zero would make the mark vanish and becomes 1.
inline int32_t MarkCode(int32_t cod) {
    return cod < -7 || cod > 11 ? -3 : cod;
}
inline double MarkScale(double bai) {
    return std::fabs(bai) <= kNoLength ? 1 : bai;
}

inline bool CircleDropped(double r) {
    return r <= kNoLength;
}
inline bool ArcDropped(double r, double h) {
    return r <= kNoLength || std::fabs(h) <= kNoLength;
}

// A dimension needs a line with length and a text direction.
inline bool DimDropped(double lx1, double ly1, double lx2, double ly2, double tx2, double ty2) {
    return SamePt(lx1, ly1, lx2, ly2) || NullTextVector(tx2, ty2);
}

// The length of the dimension line brought to a multiple of 1e-10, computed in extended
// precision (where long double has it) so that the figure matches the host's own rounding.
double RoundedLength(double lx1, double ly1, double lx2, double ly2);

// The text a dimension carries: `m`, or its rounded length when `m` is blank.
std::string DimText(std::string_view m, double lx1, double ly1, double lx2, double ly2);

inline bool Solid3Dropped(double x1, double y1, double x2, double y2, double x3, double y3) {
    return SamePt(x1, y1, x2, y2) || SamePt(x2, y2, x3, y3) || SamePt(x3, y3, x1, y1);
}

// What a four-point solid becomes: nothing, the three corners named by `pick` (0-based), or
// itself. The first coincidence in a fixed order decides, so the result does not depend on
// which of several coincidences a caller would test first.
struct Solid4Shape {
    int corners;  // 0, 3 or 4
    std::array<int, 3> pick;
};
Solid4Shape ShapeOfSolid4(const std::array<double, 4>& x, const std::array<double, 4>& y);

// The round solids "sc" know the fill codes 0, 5, 100 and -1, the "se" solids 0 and 100.
inline bool SolidCDropped(double r, double h, int32_t cod) {
    return ArcDropped(r, h) || (cod != 0 && cod != 5 && cod != 100 && cod != -1);
}
inline bool SolidDDropped(double r, double h, int32_t cod) {
    return ArcDropped(r, h) || (cod != 0 && cod != 100);
}
// A ring needs an inner radius that is positive and below the outer one.
inline bool SolidRingDropped(double r, double h, double ri) {
    return r <= kNoLength || ri <= kNoLength || ri >= r - kNoLength || std::fabs(h) <= kNoLength;
}

}  // namespace g513::entity_rules
