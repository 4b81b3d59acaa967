// SPDX-License-Identifier: MIT
// Handing the targets of every end over to the candidate list in the literal order: both ends of
// each line in the table's order, then both ends of each arc, the first end of each before its
// second. The order is part of the result: the list keeps the first of equal segments, and the
// filter and the response follow the list's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "gapfill/candidates/candidate_index.h"
#include "gapfill/gap_types.h"
#include "gapfill/search/end_targets.h"
#include "gapfill/search/target_offers.h"

namespace g513 {

// The candidate list with the duplicate test of the chosen search: the literal scan of the whole
// list, or its hash, which keeps the same entries in the same order.
class Candidates {
  public:
    Candidates(SearchAlgorithm algorithm, CandidateList& list);

    // A segment about to be added, with what the duplicate test asks of it worked out once.
    struct Segment {
        double x1, y1, x2, y2;
        CandidateIndex::Key key;
    };
    Segment Prepare(double x1, double y1, double x2, double y2) const;

    // Room for `entries` entries in all.
    void Reserve(size_t entries);
    // Appends the segment unless the list holds it already (SameSegment); true when appended.
    bool Add(double x1, double y1, double x2, double y2);
    bool Add(const Segment& s);
    // A hint that the segment is added soon, with no effect on the result.
    void Expect(const Segment& s) const;
    // The next hint for the same segment, once the first has had time to arrive.
    void ExpectAgain(const Segment& s) const;

  private:
    CandidateList& list_;
    std::optional<CandidateIndex> index_;
};

// Hands over the segments of the two ends at `from` whose targets are those of the ends
// first_end and first_end + 1: the first, then the second. True when either has a segment, also
// when the list held it already.
bool HandOverEnds(const EndTargets& targets, size_t first_end, const EndPoints& from,
                  Candidates& candidates);

// Called with the count of lines (or arcs) so far that had a segment, after each such one.
using HitCounter = std::function<void(int32_t hits)>;

// Hands over the segments of every line's ends, then of every arc's; each returns its hits.
int32_t HandOverLineEnds(const EndTargets& targets, std::span<const TEntLine> lines,
                         Candidates& candidates, const HitCounter& hit);
int32_t HandOverArcEnds(const EndTargets& targets, std::span<const TEntArc> arcs,
                        Candidates& candidates, const HitCounter& hit);

}  // namespace g513
