// Tells a record that repeats an earlier one exactly (the same numbers, bit for bit) from a new
// one, by hashing: each record costs about one probe, however many copies there are.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gapfill/hash_mix.h"

namespace g513 {

template <size_t K>
class CopyFinder {
  public:
    using Numbers = std::array<double, K>;

    // For up to `records` records.
    explicit CopyFinder(size_t records) {
        size_t size = 16;
        while (size < 2 * records) size *= 2;
        slots_.assign(size, -1);
        seen_.reserve(records);
    }

    // True when a record with these numbers was seen before; otherwise remembers them.
    bool IsCopy(const Numbers& numbers) {
        const size_t mask = slots_.size() - 1;
        for (size_t s = Hash(numbers) & mask;; s = (s + 1) & mask) {
            if (slots_[s] < 0) {
                slots_[s] = static_cast<int32_t>(seen_.size());
                seen_.push_back(numbers);
                return false;
            }
            if (SameBits(seen_[slots_[s]], numbers)) return true;
        }
    }

  private:
    static bool SameBits(const Numbers& a, const Numbers& b) {
        for (size_t k = 0; k < K; ++k) {
            if (std::bit_cast<uint64_t>(a[k]) != std::bit_cast<uint64_t>(b[k])) return false;
        }
        return true;
    }
    static uint64_t Hash(const Numbers& numbers) {
        uint64_t h = 0;
        for (const double v : numbers) h = HashMix(h, std::bit_cast<uint64_t>(v));
        return h;
    }

    std::vector<int32_t> slots_;  // indices into seen_, -1 where free
    std::vector<Numbers> seen_;
};

}  // namespace g513
