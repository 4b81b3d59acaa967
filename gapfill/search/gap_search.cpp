// SPDX-License-Identifier: MIT
// Choosing the search and the filter of the pass.
#include "gapfill/search/gap_search.h"

#include "gapfill/candidates/containment_index.h"
#include "gapfill/search/indexed_search.h"
#include "gapfill/search/reference_search.h"

namespace g513 {

// Every algorithm other than reference gets the indexed search. Its constructor builds the
// indexes, so that work is done and reported inside this call, while the reference search only
// stores its arguments.
std::unique_ptr<GapSearch> MakeGapSearch(SearchAlgorithm algorithm, ElementTables tables,
                                         GapBounds bounds, ProgressMeter* progress) {
    if (algorithm == SearchAlgorithm::reference) {
        return std::make_unique<ReferenceSearch>(tables, bounds, progress);
    }
    return std::make_unique<IndexedSearch>(tables, bounds, progress);
}

// Takes the whole list at once, since containment depends on all the other candidates.
std::vector<bool> UncontainedCandidates(SearchAlgorithm algorithm, const CandidateList& list) {
    return algorithm == SearchAlgorithm::reference ? ReferenceUncontained(list)
                                                   : IndexedUncontained(list);
}

}  // namespace g513
