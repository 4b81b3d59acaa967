// SPDX-License-Identifier: MIT
// The containment filter of the candidate list with an index: a candidate is dropped when both
// ends of another candidate lie on it. Gives the same flags as comparing every candidate with
// every other one.
#pragma once

#include <vector>

#include "gapfill/gap_types.h"

namespace g513 {

// One flag per candidate, in list order: true when no other candidate lies within it.
std::vector<bool> IndexedUncontained(const CandidateList& sl);

}  // namespace g513
