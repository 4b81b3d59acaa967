// SPDX-License-Identifier: MIT
// Adding connecting segments to the candidate list without duplicates, with a hash of the
// segments' end points in place of the scan of the whole list: the same entries, in the same
// order, as the scan gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gapfill/gap_types.h"

namespace g513 {

class CandidateIndex {
  public:
    // The cells of a segment's coordinates, where the index stores it and looks for it: worked
    // out once for a segment, which a hand-over asks about several times (the hints, the test,
    // the storing).
    struct Key {
        struct Cells {
            int n = 0;  // 0 for a coordinate that is not finite
            uint64_t code[2] = {0, 0};
        };
        Cells cells[4];       // of x1, y1, x2, y2
        uint64_t primary[2];  // the buckets of (x1, y1, x2, y2) and of (x2, y2, x1, y1)
        bool finite = false;
    };
    static Key KeyOf(double x1, double y1, double x2, double y2);

    // Appends the segment from (x1, y1) to (x2, y2) to `sl` unless an entry equal to it (every
    // coordinate within 1e-10, in either direction) is there. `sl` must hold only what this
    // index added. Returns true when it was appended.
    bool AddGapLine(CandidateList& sl, double x1, double y1, double x2, double y2);
    // The same with the segment's key.
    bool AddGapLine(CandidateList& sl, double x1, double y1, double x2, double y2, const Key& key);

    // Room for `entries` entries in all, so that adding up to that many grows neither `sl` nor
    // the hash: each growth copies the list and rehashes every entry into fresh memory.
    void Reserve(CandidateList& sl, size_t entries);

    // Asks for the part of the hash that adding the segment of this key reads first to be
    // brought into the cache; a hint for segments added soon after, with no effect on the result.
    void Prefetch(const Key& key) const;
    // The same for the entries at the head of those buckets, which the test reads next: best
    // asked for once the buckets themselves have arrived.
    void PrefetchEntries(const CandidateList& sl, const Key& key) const;

  private:
    bool Holds(const CandidateList& sl, double x1, double y1, double x2, double y2,
               const Key& key) const;
    void Insert(int32_t entry, uint64_t primary);
    bool Grow(const CandidateList& sl);
    void Rehash(const CandidateList& sl, size_t buckets);

    std::vector<int32_t> heads_;  // bucket -> first entry, -1 when empty
    std::vector<int32_t> next_;   // entry -> next entry in its bucket
};

}  // namespace g513
