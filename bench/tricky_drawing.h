// SPDX-License-Identifier: MIT
// Seeded small drawings made to trip a gap search that is not the literal one: coordinates on a
// coarse lattice (exact ties), coincident and collinear ends, zero-length lines, circles tangent
// to lines and to each other, flattened and tilted arcs, closed and open, with angles such as
// 0/360, 10/370 and 350/10, radius and flatness 0, excluded elements, huge coordinates; and
// bounds that fall exactly on distances of the drawing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "exchange/jgdata.h"

namespace g513::bench {

// Fills the line, circle and arc tables of JG (appending) with a drawing chosen by the seed:
// its size (a few to about 60 elements), lattice or free coordinates, offset (0 or 1e8) and the
// mix of tricky elements all follow from it.
void FillTrickyDrawing(TJGdata& JG, uint64_t seed);

// Bound pairs (shortest, longest) for the drawing: usual ones, ones that cover the whole
// drawing or exclude the nearest targets, ones equal to distances between ends of the drawing,
// and a few that the dialog would refuse (0, reversed, NaN).
std::vector<std::pair<double, double>> TrickyBounds(const TJGdata& JG, uint64_t seed);

}  // namespace g513::bench
