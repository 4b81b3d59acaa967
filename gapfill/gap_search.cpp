// Choosing the search of the pass.
#include "gapfill/gap_search.h"

#include "gapfill/reference_search.h"

namespace g513 {

// Until the indexed search exists, both kinds run the reference search.
std::unique_ptr<GapSearch> MakeGapSearch([[maybe_unused]] SearchAlgorithm algorithm,
                                         const TJGdata& JG, GapBounds bounds, CandidateList& sl) {
    return std::make_unique<ReferenceSearch>(JG, bounds, sl);
}

}  // namespace g513
