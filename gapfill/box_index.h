// SPDX-License-Identifier: MIT
// Axis-aligned boxes, each with a key, indexed for the question "which boxes hold this point?"
// asked once for every end of a drawing. Most boxes go into the cells of a uniform grid, each
// into every cell it overlaps, so that a question reads one cell; the few boxes that would
// overlap many cells go into a tree of boxes instead.
//
// Why a box that holds the point is never missed: a point x with lo <= x <= hi lies in a cell
// column between those of lo and hi, since subtracting the grid's origin and dividing by the
// cell size are monotone in floating point; and the tree skips a node only when every box in it
// begins after the point or ends before it along one axis.
//
// The grid keeps its boxes in single precision, rounded outward, to hold millions of them in
// little memory: a kept box holds all of the box it was made from, so it can only add a
// candidate, never lose one; the caller's own test decides. A box beyond the range of single
// precision is kept as it is, in the tree.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gapfill/kd_tree.h"

namespace g513 {

class BoxIndex {
  public:
    // A box as given: lo x, lo y, hi x, hi y; finite.
    using Box = std::array<double, 4>;

    // A box as the grid keeps it.
    struct Item {
        std::array<float, 4> box;  // lo x, lo y, hi x, hi y; finite
        uint64_t key;
    };

    // A box that single precision cannot hold.
    struct WideItem {
        Box box;
        uint64_t key;
    };

    // Adds the box to `items`, or to `wide` when single precision cannot hold it.
    static void Add(const Box& box, uint64_t key, std::vector<Item>& items,
                    std::vector<WideItem>& wide);

    BoxIndex(std::vector<Item> items, std::vector<WideItem> wide);

    // The order in which to ask about the points: cell by cell, so that consecutive questions
    // read the same cells and boxes, which a question in the points' own order would read from
    // anywhere in memory.
    // point_at(i) gives the point i of n.
    template <class PointAt>
    std::vector<uint32_t> QuestionOrder(size_t n, PointAt&& point_at) const {
        // Counting sort by cell; the points outside the grid last, in their order.
        const size_t cells = CellCount();
        auto slot = [&](size_t i) {
            const std::array<double, 2> p = point_at(i);
            return InGrid(p[0], p[1]) ? CellOf(p[0], p[1]) : cells;
        };
        std::vector<uint32_t> start(cells + 2, 0);
        for (size_t i = 0; i < n; ++i) ++start[slot(i) + 1];
        for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
        std::vector<uint32_t> order(n);
        for (size_t i = 0; i < n; ++i) order[start[slot(i)]++] = static_cast<uint32_t>(i);
        return order;
    }

    // Calls found(key) for the boxes holding (x, y), edges included, until it returns true;
    // the result is whether it did. Safe to call from many threads at once.
    template <class Found>
    bool AnyHolding(double x, double y, Found&& found) const {
        if (InGrid(x, y)) {
            const size_t cell = CellOf(x, y);
            for (uint32_t k = cell_start_[cell]; k < cell_start_[cell + 1]; ++k) {
                const Item& it = items_[cell_items_[k]];
                if (Holds(it.box, x, y) && found(it.key)) return true;
            }
        }
        return AnyInTree(x, y, found);
    }

  private:
    // Boxes as four-dimensional points (lo x, lo y, hi x, hi y): a node's box bounds where its
    // boxes begin and end.
    using Tree = KdTree<4>;

    template <class T>
    static bool Holds(const std::array<T, 4>& b, double x, double y) {
        return b[0] <= x && b[1] <= y && b[2] >= x && b[3] >= y;
    }

    template <class Found>
    bool AnyInTree(double x, double y, Found& found) const {
        if (large_.empty()) return false;
        const auto& nodes = large_.nodes();
        const auto& items = large_.items();
        // Depth-first: never more pending nodes than levels plus one, and a tree has at most 64.
        constexpr int kCapacity = 130;
        static_assert(kCapacity >= Tree::kMostLevels + 2);
        int32_t pending[kCapacity];
        int n = 0;
        pending[n++] = 0;
        while (n > 0) {
            const Tree::Node& node = nodes[pending[--n]];
            if (node.lo[0] > x || node.lo[1] > y || node.hi[2] < x || node.hi[3] < y) continue;
            if (!node.IsLeaf()) {
                assert(n + 2 <= kCapacity);
                pending[n++] = node.right;
                pending[n++] = node.left;
                continue;
            }
            for (int32_t i = node.begin; i < node.end; ++i) {
                if (Holds(items[i].p, x, y) && found(items[i].key)) return true;
            }
        }
        return false;
    }

    bool InGrid(double x, double y) const {
        return !cell_start_.empty() && x >= origin_x_ && y >= origin_y_ && x <= end_x_ &&
               y <= end_y_;
    }
    size_t CellCount() const { return cell_start_.empty() ? 0 : cell_start_.size() - 1; }
    // Only for points within the grid's box: column and row then lie within the grid.
    size_t CellOf(double x, double y) const;
    void Place(std::vector<Item> items, std::vector<WideItem> wide);

    double origin_x_ = 0, origin_y_ = 0, end_x_ = 0, end_y_ = 0, cell_ = 1;
    int64_t columns_ = 0, rows_ = 0;
    std::vector<Item> items_;           // the boxes in the grid
    std::vector<uint32_t> cell_start_;  // per cell, where its items begin in cell_items_; one more
    std::vector<uint32_t> cell_items_;  // indexes into items_, cell by cell
    Tree large_{{}};
};

}  // namespace g513
