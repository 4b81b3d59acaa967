// SPDX-License-Identifier: MIT
// Finding exact copies of records by hashing their numbers; see copy_finder.h.
#include "gapfill/index/copy_finder.h"

#include <bit>

#include "gapfill/hash_mix.h"

namespace g513 {

// New records are appended to one flat array and their indices kept in an open-addressing table,
// probed linearly from the hash until an equal record or a free slot turns up.
CopyFinder::CopyFinder(size_t records, size_t width) : width_(width) {
    // A power of two, so that a mask wraps the probe, and at least twice `records`, so that free
    // slots remain to end it: 100 records get 256.
    size_t size = 16;
    while (size < 2 * records) size *= 2;
    slots_.assign(size, -1);
    seen_.reserve(records * width);
}

bool CopyFinder::SameAsSeen(int32_t record, const double* numbers) const {
    const double* seen = &seen_[static_cast<size_t>(record) * width_];
    for (size_t k = 0; k < width_; ++k) {
        // Compared as hashed: 0.0 and -0.0 differ, and a NaN matches its own bits.
        if (std::bit_cast<uint64_t>(seen[k]) != std::bit_cast<uint64_t>(numbers[k])) return false;
    }
    return true;
}

bool CopyFinder::IsCopy(std::initializer_list<double> numbers) {
    uint64_t h = 0;
    for (const double v : numbers) h = HashMix(h, std::bit_cast<uint64_t>(v));
    const size_t mask = slots_.size() - 1;
    for (size_t s = h & mask;; s = (s + 1) & mask) {
        if (slots_[s] < 0) {
            // Taken before the append: with 6 numbers stored at width 3, the new record is 2.
            slots_[s] = static_cast<int32_t>(seen_.size() / width_);
            seen_.insert(seen_.end(), numbers.begin(), numbers.end());
            return false;
        }
        if (SameAsSeen(slots_[s], numbers.begin())) return true;
    }
}

}  // namespace g513
