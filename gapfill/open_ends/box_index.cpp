// SPDX-License-Identifier: MIT
// The grid and the tree of boxes.
#include "gapfill/open_ends/box_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gapfill/index/cell_order.h"
#include "platform/platform.h"

namespace g513 {

namespace {

// A box overlapping more cells than this is handed back: a long line across the drawing would
// otherwise fill a row of cells.
constexpr int64_t kMostCellsOfABox = 16;
// A cell of more boxes than this is crowded, and its boxes are handed back: a question costs at
// most this many boxes read.
constexpr uint32_t kMostBoxesInACell = 48;
// The cell size follows the median box of at most this many.
constexpr size_t kSampledSides = 1 << 16;

// The nearest float at or below `v`, and at or above it: a box's edges only ever move outward.
float Below(double v) {
    const auto f = static_cast<float>(v);
    return static_cast<double>(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity())
                                      : f;
}
float Above(double v) {
    const auto f = static_cast<float>(v);
    return static_cast<double>(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity())
                                      : f;
}

}  // namespace

std::optional<BoxIndex::Item> BoxIndex::Keep(const Box& box, uint64_t key) {
    // Within this range a value rounds to a finite float, and the step outward stays finite.
    constexpr double kMost = std::numeric_limits<float>::max();
    if (!std::all_of(box.begin(), box.end(), [](double v) { return std::fabs(v) <= kMost; })) {
        return std::nullopt;
    }
    return Item{{Below(box[0]), Below(box[1]), Above(box[2]), Above(box[3])}, key};
}

void BoxIndex::Add(const Box& box, uint64_t key, std::vector<Item>& items,
                   std::vector<WideItem>& wide) {
    if (const std::optional<Item> kept = Keep(box, key)) {
        items.push_back(*kept);
    } else {
        wide.push_back({box, key});
    }
}

BoxIndex::BoxIndex(std::vector<Item> items, std::vector<WideItem> wide) {
    for (const WideItem& it : wide) ungridded_.push_back(it.key);
    if (items.empty()) return;
    const size_t n = items.size();
    origin_x_ = origin_y_ = std::numeric_limits<double>::infinity();
    end_x_ = end_y_ = -std::numeric_limits<double>::infinity();
    for (const Item& it : items) {
        origin_x_ = std::min(origin_x_, double{it.box[0]});
        origin_y_ = std::min(origin_y_, double{it.box[1]});
        end_x_ = std::max(end_x_, double{it.box[2]});
        end_y_ = std::max(end_y_, double{it.box[3]});
    }
    // Cells as large as the median box (of a sample), so that most boxes overlap a few; and no
    // more than about six cells per box in all, however small or thin the boxes and the drawing.
    std::vector<double> sides;
    const size_t step = std::max<size_t>(1, n / kSampledSides);
    for (size_t i = 0; i < n; i += step) {
        const auto& b = items[i].box;
        sides.push_back(std::max(double{b[2]} - b[0], double{b[3]} - b[1]));
    }
    std::nth_element(sides.begin(), sides.begin() + sides.size() / 2, sides.end());
    const double width = end_x_ - origin_x_, height = end_y_ - origin_y_;
    const double count = static_cast<double>(n);
    cell_ = std::max({sides[sides.size() / 2], std::sqrt(width * height / (2 * count)),
                      std::max(width, height) / (2 * count)});
    if (cell_ == 0) cell_ = 1;  // every box is one and the same point
    const bool griddable = std::isfinite(cell_) && std::isfinite(width / cell_) &&
                           std::isfinite(height / cell_) &&
                           count * kMostCellsOfABox < std::numeric_limits<uint32_t>::max();
    if (!griddable) {
        for (const Item& it : items) ungridded_.push_back(it.key);
        return;
    }
    columns_ = static_cast<int64_t>(width / cell_) + 1;
    rows_ = static_cast<int64_t>(height / cell_) + 1;
    Place(std::move(items));
}

size_t BoxIndex::CellOf(double x, double y) const {
    const int64_t column = std::min(static_cast<int64_t>((x - origin_x_) / cell_), columns_ - 1);
    const int64_t row = std::min(static_cast<int64_t>((y - origin_y_) / cell_), rows_ - 1);
    return static_cast<size_t>(row * columns_ + column);
}

template <class Out>
void BoxIndex::HandBack(std::vector<Item>& items, Out&& out) {
    const auto kept =
        std::partition(items.begin(), items.end(), [&](const Item& it) { return !out(it); });
    for (auto it = kept; it != items.end(); ++it) ungridded_.push_back(it->key);
    items.erase(kept, items.end());
}

void BoxIndex::Place(std::vector<Item> items) {
    struct Span {
        int64_t c0, r0, c1, r1;
    };
    auto span_of = [this](const Item& it) {
        const size_t lo = CellOf(it.box[0], it.box[1]), hi = CellOf(it.box[2], it.box[3]);
        const int64_t columns = columns_;
        return Span{static_cast<int64_t>(lo) % columns, static_cast<int64_t>(lo) / columns,
                    static_cast<int64_t>(hi) % columns, static_cast<int64_t>(hi) / columns};
    };
    auto for_each_cell = [&](const Item& it, auto&& visit) {
        const Span s = span_of(it);
        for (int64_t r = s.r0; r <= s.r1; ++r) {
            for (int64_t c = s.c0; c <= s.c1; ++c) visit(static_cast<size_t>(r * columns_ + c));
        }
    };
    HandBack(items, [&](const Item& it) {
        const Span s = span_of(it);
        return (s.c1 - s.c0 + 1) * (s.r1 - s.r0 + 1) > kMostCellsOfABox;
    });

    // How many boxes each cell gets; the boxes of the crowded cells handed back.
    const size_t cells = static_cast<size_t>(columns_ * rows_);
    platform::ReserveWholeHugePages(cell_start_, cells + 1);
    auto count_boxes = [&] {
        cell_start_.assign(cells + 1, 0);
        for (const Item& it : items) {
            for_each_cell(it, [&](size_t cell) { ++cell_start_[cell + 1]; });
        }
    };
    count_boxes();
    if (std::any_of(cell_start_.begin(), cell_start_.end(),
                    [](uint32_t n) { return n > kMostBoxesInACell; })) {
        HandBack(items, [&](const Item& it) {
            bool crowded = false;
            for_each_cell(it, [&](size_t cell) {
                crowded = crowded || cell_start_[cell + 1] > kMostBoxesInACell;
            });
            return crowded;
        });
        count_boxes();
    }

    // The boxes in the order of their first cells, so that the boxes of a cell lie close
    // together in memory.
    {
        std::vector<uint32_t> first, cell_of;
        platform::ResizeInWholeHugePages(first, cells + 1);
        platform::ReserveWholeHugePages(cell_of, items.size());
        for (const Item& it : items) {
            cell_of.push_back(static_cast<uint32_t>(CellOf(it.box[0], it.box[1])));
            ++first[cell_of.back() + 1];
        }
        for (size_t c = 1; c < first.size(); ++c) first[c] += first[c - 1];
        SortIntoCells(items, cell_of, first);
    }
    items_ = std::move(items);

    // The boxes into their cells: starts from the counts, then the entries.
    for (size_t c = 1; c < cell_start_.size(); ++c) cell_start_[c] += cell_start_[c - 1];
    platform::ResizeInWholeHugePages(cell_items_, size_t{cell_start_.back()});
    std::vector<uint32_t> next(cell_start_.begin(), cell_start_.end() - 1);
    for (size_t i = 0; i < items_.size(); ++i) {
        for_each_cell(items_[i],
                      [&](size_t cell) { cell_items_[next[cell]++] = static_cast<uint32_t>(i); });
    }
}

}  // namespace g513
