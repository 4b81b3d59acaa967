// SPDX-License-Identifier: MIT
// Axis-aligned boxes, each with a key, in a uniform grid for the question "which boxes hold this
// point?" asked once for every end of a drawing. Each box goes into every cell it overlaps, so
// that a question reads one cell. The grid serves the boxes of an ordinary drawing; it hands
// back, for the caller to index otherwise, the keys of the boxes that it would serve badly: a
// box that overlaps many cells (a long line across the drawing would fill a row of them), every
// box that overlaps a crowded cell (the spokes of a star, a stack of copies: a question there
// would read thousands of boxes), and a box beyond the range of single precision.
//
// Why a box that holds the point is never missed: a point x with lo <= x <= hi lies in a cell
// column between those of lo and hi, since subtracting the grid's origin and dividing by the
// cell size are monotone in floating point.
//
// The grid keeps its boxes in single precision, rounded outward, to hold millions of them in
// little memory: a kept box holds all of the box it was made from, so it can only add a
// candidate, never lose one; the caller's own test decides.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/platform.h"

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

    // The box as the grid keeps it; none when single precision cannot hold it.
    static std::optional<Item> Keep(const Box& box, uint64_t key);

    // Adds the box to `items`, or to `wide` when single precision cannot hold it.
    static void Add(const Box& box, uint64_t key, std::vector<Item>& items,
                    std::vector<WideItem>& wide);

    BoxIndex(std::vector<Item> items, std::vector<WideItem> wide);

    // The keys of the boxes the grid does not hold (see above), handed over once.
    std::vector<uint64_t> TakeUngridded() { return std::move(ungridded_); }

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
        std::vector<uint32_t> start;
        platform::ResizeInWholeHugePages(start, cells + 2);
        for (size_t i = 0; i < n; ++i) ++start[slot(i) + 1];
        for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
        std::vector<uint32_t> order;
        platform::ResizeInWholeHugePages(order, n);
        for (size_t i = 0; i < n; ++i) order[start[slot(i)]++] = static_cast<uint32_t>(i);
        return order;
    }

    // Calls found(key) for the boxes of the grid holding (x, y), edges included, until it
    // returns true; the result is whether it did. Safe to call from many threads at once.
    template <class Found>
    bool AnyHolding(double x, double y, Found&& found) const {
        if (!InGrid(x, y)) return false;
        const size_t cell = CellOf(x, y);
        for (uint32_t k = cell_start_[cell]; k < cell_start_[cell + 1]; ++k) {
            const Item& it = items_[cell_items_[k]];
            if (Holds(it.box, x, y) && found(it.key)) return true;
        }
        return false;
    }

  private:
    static bool Holds(const std::array<float, 4>& b, double x, double y) {
        return b[0] <= x && b[1] <= y && b[2] >= x && b[3] >= y;
    }

    bool InGrid(double x, double y) const {
        return !cell_start_.empty() && x >= origin_x_ && y >= origin_y_ && x <= end_x_ &&
               y <= end_y_;
    }
    size_t CellCount() const { return cell_start_.empty() ? 0 : cell_start_.size() - 1; }
    // Only for points within the grid's box: column and row then lie within the grid.
    size_t CellOf(double x, double y) const;
    void Place(std::vector<Item> items);
    // Moves the items for which `out` holds to the ungridded keys.
    template <class Out>
    void HandBack(std::vector<Item>& items, Out&& out);

    double origin_x_ = 0, origin_y_ = 0, end_x_ = 0, end_y_ = 0, cell_ = 1;
    int64_t columns_ = 0, rows_ = 0;
    std::vector<Item> items_;           // the boxes in the grid
    std::vector<uint32_t> cell_start_;  // per cell, where its items begin in cell_items_; one more
    std::vector<uint32_t> cell_items_;  // indexes into items_, cell by cell
    std::vector<uint64_t> ungridded_;
};

}  // namespace g513
