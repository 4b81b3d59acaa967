// The reference search: the gap search exactly as the behaviour describes it, every table
// scanned for every end and every candidate compared with every other one. It is the yardstick
// that any faster search must match byte for byte.
#pragma once

#include "gapfill/gap_search.h"

namespace g513 {

class ReferenceSearch final : public GapSearch {
  public:
    ReferenceSearch(const TJGdata& JG, GapBounds bounds, CandidateList& sl,
                    ProgressMeter* progress = nullptr)
        : JG_(JG), window_(bounds), sl_(sl), progress_(progress) {}

    bool FindLineEndGaps(int32_t index, int32_t count) override;
    bool FindArcEndGaps(int32_t index, int32_t count) override;
    std::vector<bool> UncontainedCandidates() const override;

  private:
    // Hands the segments of both ends to the candidate list; true when there was one.
    bool HandOver(const EndPair& ends);

    const TJGdata& JG_;
    DistanceWindow window_;
    CandidateList& sl_;
    ProgressMeter* progress_;
};

// The containment filter by comparing every candidate with every other one.
std::vector<bool> ReferenceUncontained(const CandidateList& sl);

}  // namespace g513
