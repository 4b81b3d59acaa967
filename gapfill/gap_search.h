// The searches of the pass behind one interface, so that the literal reference search and a
// faster indexed one can stand side by side and be compared: the line-end search, the arc-end
// search (both adding to the candidate list without duplicates) and the containment filter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "exchange/jgdata.h"
#include "gapfill/end_target.h"
#include "gapfill/pass.h"
#include "gapfill/progress.h"

namespace g513 {

class GapSearch {
  public:
    virtual ~GapSearch() = default;

    // Searches from both ends of EntLine[index]; the lines 0 to count - 1 are targets. True
    // when a segment was handed to the candidate list, also when it was already there.
    virtual bool FindLineEndGaps(int32_t index, int32_t count) = 0;

    // Searches from both ends of EntArc[index]; the lines 0 to count - 1 are targets. True
    // when a segment was handed to the candidate list, also when it was already there.
    virtual bool FindArcEndGaps(int32_t index, int32_t count) = 0;

    // One flag per candidate, in list order: true when no other candidate of the whole list
    // lies within it (both its ends on the candidate, ends included).
    virtual std::vector<bool> UncontainedCandidates() const = 0;
};

// The search of the given kind over JG's tables with the bounds, adding to `sl`; it reports
// the ends it has searched to `progress` (when given), and an indexed search its indexing
// first. JG, `sl` and the meter must outlive it.
std::unique_ptr<GapSearch> MakeGapSearch(SearchAlgorithm algorithm, const TJGdata& JG,
                                         GapBounds bounds, CandidateList& sl,
                                         ProgressMeter* progress = nullptr);

}  // namespace g513
