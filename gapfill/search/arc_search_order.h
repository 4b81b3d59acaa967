// SPDX-License-Identifier: MIT
// The order in which the arc-end search visits the arcs. In the table's order, each arc's
// search reads cells and curves far from the last one's, and on a large drawing waiting for that
// memory costs more than the search. Arcs near each other along a curve of the plane that
// visits every place (a Z-order of their centres), and arcs about one centre by size, search
// near the same points and the same rings.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "exchange/records.h"

namespace g513 {

// Every arc number of `arcs` once: by the Z-order of the centre in a 2^16 by 2^16 grid over
// the finite centres, then by radius, then by number.
std::vector<uint32_t> ArcSearchOrder(std::span<const TEntArc> arcs);

}  // namespace g513
