// SPDX-License-Identifier: MIT
// The in-place sort of items into cells against a stable copy by cell.
#include "gapfill/index/cell_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace g513 {
namespace {

// The in-place reordering against a stable copy by cell: every cell gets the same items (in
// any order), every item lands in its own cell's range, and `cell_of` moves with the items.
TEST(SortIntoCells, GivesEachCellTheItemsOfACopyByCell) {
    std::mt19937_64 random(17);
    for (const int cells : {1, 2, 7, 1000}) {
        for (const int n : {0, 1, 5, 3000}) {
            std::vector<int32_t> cell_of(n), items(n);
            for (int i = 0; i < n; ++i) {
                // Half the drawings crowd into the first cells, as a tiny drawing on a big grid.
                const int reach = i % 2 == 0 ? cells : std::min(cells, 3);
                cell_of[i] = static_cast<int32_t>(random() % static_cast<uint64_t>(reach));
                items[i] = i;
            }
            std::vector<int32_t> start(cells + 1, 0);
            for (const int32_t c : cell_of) ++start[c + 1];
            for (int c = 0; c < cells; ++c) start[c + 1] += start[c];
            std::vector<std::vector<int32_t>> by_cell(cells);
            for (int i = 0; i < n; ++i) by_cell[cell_of[i]].push_back(items[i]);

            SortIntoCells(items, cell_of, start);
            for (int c = 0; c < cells; ++c) {
                std::vector<int32_t> got(items.begin() + start[c], items.begin() + start[c + 1]);
                std::sort(got.begin(), got.end());
                EXPECT_EQ(got, by_cell[c]) << cells << " cells, " << n << " items, cell " << c;
                for (int32_t k = start[c]; k < start[c + 1]; ++k) EXPECT_EQ(cell_of[k], c);
            }
        }
    }
}

}  // namespace
}  // namespace g513
