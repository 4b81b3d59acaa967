// SPDX-License-Identifier: MIT
// The plain types the gap filling's parts share: the bounds of a gap, a connecting segment and
// the candidate list, the element tables a search reads, and the choice of search. Every other
// header of the gap filling may include this one; it includes none of theirs.
//
// The words the gap filling's parts use:
//   offer        a point put to a searched end as its possible target: a target line's end, an
//                open arc's end, a crossing with a circle or a closed arc. One rule
//                (OfferTarget, end_target.h) decides whether it becomes the end's target.
//   window       the distances an offer may have to be taken: the shortest gap to the longest,
//                each widened by kGapSlack (DistanceWindow, end_target.h).
//   literal order  the order in which the literal search does things, which every faster search
//                reproduces: the offers to one end (lines, circles, arcs, each in table order;
//                the first of equally near offers wins), and the hand-over of the ends' targets
//                to the candidate list (both ends of each line, then of each arc).
//   place        where a point lies, its two coordinates: ends "at one place" share them, and
//                a search from one of them serves all.
//   stored and folded angles  an arc's start and end angles as its record holds them, and
//                the same folded into [0, 360): a line's end is offered the arc's ends at the
//                folded angles, an arc's end at the stored ones.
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

// Where the indexed search's time on two ellipses goes: the crossings of an arc with a circle
// or a closed arc cost a scan of hundreds of samples, and most of them change nothing. Each
// thread counts its own; the search sums them at the end.
struct ScanCounts {
    uint64_t scans = 0;     // ellipse scans run (pairs left after the quick rejections)
    uint64_t offering = 0;  // of those, scans with a crossing within the window of an end it
                            // was offered to
    uint64_t won = 0;       // arc ends whose target is a crossing of an ellipse scan

    ScanCounts& operator+=(const ScanCounts& more) {
        scans += more.scans;
        offering += more.offering;
        won += more.won;
        return *this;
    }
    bool operator==(const ScanCounts&) const = default;
};

}  // namespace g513
