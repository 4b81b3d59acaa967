// SPDX-License-Identifier: MIT
// Putting the items of a uniform grid into the order of their cells, in place: the items are
// among the largest arrays of a run, and a sorted copy beside them would double the footprint.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace g513 {

namespace cell_order_detail {

// Moves the items of [first[0], first[m]) into the m buckets [first[k], first[k + 1]) that
// bucket(cell) names, swapping each item straight into the next free place of its bucket.
template <class Item, class Index, class Bucket>
void SwapIntoBuckets(std::vector<Item>& items, std::vector<Index>& cell_of, const Index* first,
                     size_t m, std::vector<Index>& next, Bucket&& bucket) {
    next.assign(first, first + m);
    for (size_t k = 0; k < m; ++k) {
        while (next[k] < first[k + 1]) {
            const Index i = next[k];
            const size_t home = bucket(cell_of[i]);
            if (home == k) {
                ++next[k];
                continue;
            }
            const Index j = next[home]++;
            std::swap(items[i], items[j]);
            std::swap(cell_of[i], cell_of[j]);
        }
    }
}

}  // namespace cell_order_detail

// Reorders `items` so that the items of cell c fill [start[c], start[c + 1]), given each item's
// cell in `cell_of` (reordered alongside) and the cells' first places in `start` (one entry
// more than there are cells). The order within a cell is not kept.
//
// Swapping every item straight into its cell would jump across the whole array at every step;
// first into bands of consecutive cells (a few hundred places written at once, which stay in
// the cache), then each band, a small stretch, into its cells, keeps the accesses close.
template <class Item, class Index>
void SortIntoCells(std::vector<Item>& items, std::vector<Index>& cell_of,
                   const std::vector<Index>& start) {
    constexpr size_t kBands = 512;
    const size_t cells = start.size() - 1;
    const size_t width = std::max<size_t>(1, (cells + kBands - 1) / kBands);
    const size_t bands = (cells + width - 1) / width;
    std::vector<Index> band_start(bands + 1), next;
    for (size_t b = 0; b <= bands; ++b) band_start[b] = start[std::min(b * width, cells)];
    cell_order_detail::SwapIntoBuckets(items, cell_of, band_start.data(), bands, next,
                                       [width](Index c) { return static_cast<size_t>(c) / width; });
    for (size_t b = 0; b < bands; ++b) {
        const size_t first_cell = b * width;
        const size_t band_cells = std::min(width, cells - first_cell);
        cell_order_detail::SwapIntoBuckets(
            items, cell_of, start.data() + first_cell, band_cells, next,
            [first_cell](Index c) { return static_cast<size_t>(c) - first_cell; });
    }
}

}  // namespace g513
