// SPDX-License-Identifier: MIT
// The plain types the gap filling's parts share: the bounds of a gap, a connecting segment and
// the candidate list, the element tables a search reads, and the choice of search. Every other
// header of the gap filling may include this one; it includes none of theirs.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "exchange/records.h"

namespace g513 {

// The shortest and the longest gap to fill, in the coordinates' own units.
struct GapBounds {
    double shortest = 0;
    double longest = 0;
};

// One connecting segment: from the end that was searched (x1, y1) to its target (x2, y2).
struct T2pField {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t mode = 0;  // never set or read by the gap filling
};

// The candidate list: the segments found, in the order they were handed over.
using CandidateList = std::vector<T2pField>;

// The elements a search reads: its sources and its targets.
struct ElementTables {
    std::span<const TEntLine> lines;
    std::span<const TEntCircle> circles;
    std::span<const TEntArc> arcs;
};

enum class SearchAlgorithm { reference, indexed };

}  // namespace g513
