// SPDX-License-Identifier: MIT
// The reference search: the gap search exactly as the behaviour describes it, every table
// scanned for every end and every candidate compared with every other one. It is the yardstick
// that any faster search must match byte for byte.
#pragma once

#include "gapfill/search/end_target.h"
#include "gapfill/search/gap_search.h"

namespace g513 {

class ReferenceSearch final : public GapSearch {
  public:
    ReferenceSearch(ElementTables tables, GapBounds bounds, ProgressMeter* progress = nullptr)
        : tables_(tables), window_(bounds), progress_(progress) {}

    // Counts no scans.
    EndTargets SearchEveryEnd(const LineEndsFound& lines_found = {},
                              ScanCounts* scans = nullptr) const override;

  private:
    // The targets of both ends of one line, and of one open arc.
    EndPair SearchLineEnds(size_t index) const;
    EndPair SearchArcEnds(size_t index) const;

    ElementTables tables_;
    DistanceWindow window_;
    ProgressMeter* progress_;
};

// The containment filter by comparing every candidate with every other one.
std::vector<bool> ReferenceUncontained(const CandidateList& sl);

}  // namespace g513
