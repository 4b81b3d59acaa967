// SPDX-License-Identifier: MIT
// Drop and normalisation rules shared by the entity commands and the entity builder.
#include "exchange/entity_rules.h"

#include "geometry/plane.h"
#include "text/conversions.h"
#include "text/text.h"

namespace g513::entity_rules {

bool BlankText(std::string_view m) {
    return StripBlanks(m).empty();
}

double RoundedLength(double lx1, double ly1, double lx2, double ly2) {
    const long double length = Distance(lx1, ly1, lx2, ly2);
    // Adding a half before cutting rounds to the nearest step: 2.00000000004 becomes 20000000000.4
    // steps, then 20000000000, and so 2.
    return static_cast<double>(std::trunc(length / 1e-10L + 0.5L) * 1e-10L);
}

std::string DimText(std::string_view m, double lx1, double ly1, double lx2, double ly2) {
    if (!BlankText(m)) return std::string(m);
    return RealToText(RoundedLength(lx1, ly1, lx2, ly2));
}

// Coinciding neighbours leave the other three corners, while coinciding opposite corners (0 and 2,
// or 1 and 3) leave nothing. If 0 equals 1 and 2 equals 3, the first test decides and the pick 0,
// 2, 3 is returned without checking it for the second coincidence.
Solid4Shape ShapeOfSolid4(const std::array<double, 4>& x, const std::array<double, 4>& y) {
    const auto same = [&](int a, int b) { return SamePt(x[a], y[a], x[b], y[b]); };
    if (same(0, 1)) return {3, {0, 2, 3}};
    if (same(0, 2)) return {0, {}};
    if (same(0, 3)) return {3, {0, 1, 2}};
    if (same(1, 2)) return {3, {0, 1, 3}};
    if (same(1, 3)) return {0, {}};
    if (same(2, 3)) return {3, {0, 1, 2}};
    return {4, {}};
}

}  // namespace g513::entity_rules
