// SPDX-License-Identifier: MIT
// The numbers of ends. The two-ended elements a pass looks from (the lines, then the open arcs)
// number their ends in one run: ends 2 i and 2 i + 1 are the first and the second end of
// element i of that run. Every part that encodes or decodes such a number does it here.
#pragma once

#include <cstddef>

namespace g513 {

// An end as an element of the run and which of its two ends.
struct EndRef {
    size_t element = 0;
    int end = 0;  // 0 for the first end, 1 for the second
};

inline constexpr size_t EndNumber(size_t element, int end) {
    return 2 * element + static_cast<size_t>(end);
}

inline constexpr EndRef EndRefOf(size_t number) {
    return {number / 2, static_cast<int>(number & 1)};
}

// The number of ends of `elements` elements, and so the first end number after them.
inline constexpr size_t EndsOf(size_t elements) {
    return 2 * elements;
}

static_assert(EndRefOf(EndNumber(7, 1)).element == 7 && EndRefOf(EndNumber(7, 1)).end == 1);

}  // namespace g513
