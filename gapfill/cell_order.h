// Putting the items of a uniform grid into the order of their cells, in place: the items are
// the largest arrays of a search, and a sorted copy beside them would double the footprint.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace g513 {

// Reorders `items` so that the items of cell c fill [start[c], start[c + 1]), given each item's
// cell in `cell_of` (reordered alongside) and the cells' first places in `start` (one entry
// more than there are cells). Each swap puts one item into the next free place of its cell, so
// every item moves at most once. The order within a cell is not kept.
template <class Item, class Index>
void SortIntoCells(std::vector<Item>& items, std::vector<Index>& cell_of,
                   const std::vector<Index>& start) {
    std::vector<Index> next(start.begin(), start.end() - 1);
    for (size_t c = 0; c < next.size(); ++c) {
        while (next[c] < start[c + 1]) {
            const Index i = next[c];
            const Index home = cell_of[i];
            if (static_cast<size_t>(home) == c) {
                ++next[c];
                continue;
            }
            const Index j = next[home]++;
            std::swap(items[i], items[j]);
            std::swap(cell_of[i], cell_of[j]);
        }
    }
}

}  // namespace g513
