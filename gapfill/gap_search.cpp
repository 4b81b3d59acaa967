// Choosing the search of the pass.
#include "gapfill/gap_search.h"

#include "gapfill/indexed_search.h"
#include "gapfill/reference_search.h"

namespace g513 {

// Builds one of two interchangeable searches from the same arguments and hands its ownership to
// the caller, who sees only the GapSearch interface.
std::unique_ptr<GapSearch> MakeGapSearch(SearchAlgorithm algorithm, const TJGdata& JG,
                                         GapBounds bounds, CandidateList& sl,
                                         ProgressMeter* progress) {
    if (algorithm == SearchAlgorithm::reference) {
        return std::make_unique<ReferenceSearch>(JG, bounds, sl, progress);
    }
    // Every value other than reference ends up here, so a newly added enumerator would silently
    // get the indexed search.
    return std::make_unique<IndexedSearch>(JG, bounds, sl, progress);
}

}  // namespace g513
