// SPDX-License-Identifier: MIT
// The searches of the pass behind one interface, so that the literal reference search and a
// faster indexed one stand side by side and can be compared. A search looks from both ends of
// every line and every open arc at once and gives the target of each end (EndTargets); the pass
// then hands them over to the candidate list in the literal order (gapfill/hand_over.h) and
// filters the list.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "gapfill/gap_types.h"
#include "gapfill/progress.h"
#include "gapfill/search/end_targets.h"

namespace g513 {

// Called on the searching thread as soon as the ends of every line have their targets: it may
// read those (and no arc's) while the ends of the arcs are still being searched.
using LineEndsFound = std::function<void(const EndTargets& targets)>;

class GapSearch {
  public:
    virtual ~GapSearch() = default;

    // Searches from both ends of every line and every open arc (a closed arc has no ends) and
    // gives the target of each end that gets a segment; reports the ends searched to the meter.
    // Calls `lines_found`, when given, between the lines' ends and the end of the search. A
    // search that counts its ellipse scans adds them to `scans` (when given).
    virtual EndTargets SearchEveryEnd(const LineEndsFound& lines_found = {},
                                      ScanCounts* scans = nullptr) const = 0;
};

// The search of the given kind over the tables with the bounds; it reports its phases to
// `progress` (when given): an indexed search its indexing first. The tables and the meter must
// outlive it.
std::unique_ptr<GapSearch> MakeGapSearch(SearchAlgorithm algorithm, ElementTables tables,
                                         GapBounds bounds, ProgressMeter* progress = nullptr);

// The containment filter of the given kind: one flag per candidate, in list order, true when no
// other candidate of the whole list lies within it (both its ends on the candidate, ends
// included). Both kinds give the same flags.
std::vector<bool> UncontainedCandidates(SearchAlgorithm algorithm, const CandidateList& list);

}  // namespace g513
