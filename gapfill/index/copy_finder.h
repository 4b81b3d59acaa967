// SPDX-License-Identifier: MIT
// Tells a record that repeats an earlier one exactly (the same numbers, bit for bit) from a new
// one, by hashing: each record costs about one probe, however many copies there are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace g513 {

class CopyFinder {
  public:
    // For up to `records` records of `width` numbers each.
    CopyFinder(size_t records, size_t width);

    // True when a record with these numbers (`width` of them) was seen before; otherwise
    // remembers them.
    bool IsCopy(std::initializer_list<double> numbers);

  private:
    bool SameAsSeen(int32_t record, const double* numbers) const;

    size_t width_;
    std::vector<int32_t> slots_;  // records in seen_, -1 where free
    std::vector<double> seen_;    // `width_` numbers a record
};

}  // namespace g513
