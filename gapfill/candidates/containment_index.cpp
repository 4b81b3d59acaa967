// SPDX-License-Identifier: MIT
// The containment filter with a uniform grid over the candidates' first ends, or where that
// does not pay a 4-D k-d tree over their two end points. Existence is all that matters, not
// which l; every l that the indexes pass over is one the literal comparison would reject:
// - Every point p that the on-segment test accepts on k lies within AcceptedReach(k) of k's
//   exact line and of its ends: the test accepts p within 1e-10 across and along the line at
//   the direction it computes, which differs from the exact one by the snap of directions within
//   1e-10 of the x axis (up to 1e-10 times |p - k's start|, at most k's length plus 2e-10) and
//   by rounding at k's coordinates; AcceptedReach has twice the first two and 1e-12 times the
//   coordinates for the third. So l lies within k only when both of its ends lie in k's box
//   widened by it: a box query around k, followed by the exact test, finds every such l.
// - Both ends of l within that reach r of k's line put l's line at an angle a to k's with
//   |sin a| <= 2r / length(l), a half turn folded away. In a grid cell whose candidates are all
//   at least `s` long (ShortestBound lies below the length) |sin a| <= 2r / s, so a <= 1.05 (2r /
//   s) while 2r / s < 1/4; the direction key changes by at most the angle, so l's key lies within
//   2 (2r / s) of k's, wrapped at the half turn. The keys and runs round by less than 1e-15;
//   kKeySlack widens the window by 1e-9 beyond that.
#include "gapfill/candidates/containment_index.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "gapfill/index/grid_cells.h"
#include "gapfill/index/kd_tree.h"
#include "gapfill/parallel_chunks.h"
#include "geometry/plane.h"
#include "geometry/tolerances.h"

namespace g513 {

namespace {

using Tree = KdTree<4>;
constexpr int32_t kCandidatesPerLeaf = 32;

// The literal test: both ends of l on k, ends included.
bool LiesWithin(const T2pField& k, const T2pField& l) {
    return WhereOnSegment({k.x1, k.y1}, {k.x2, k.y2}, {l.x1, l.y1}) != OnSegment::off &&
           WhereOnSegment({k.x1, k.y1}, {k.x2, k.y2}, {l.x2, l.y2}) != OnSegment::off;
}

bool IsFinite(const T2pField& c) {
    return std::isfinite(c.x1) && std::isfinite(c.y1) && std::isfinite(c.x2) && std::isfinite(c.y2);
}

bool ContainsAnyByScan(const CandidateList& sl, size_t k) {
    for (size_t l = 0; l < sl.size(); ++l) {
        if (l != k && LiesWithin(sl[k], sl[l])) return true;
    }
    return false;
}

// k's widened box, and the reach it was widened by.
struct Box {
    double lox, loy, hix, hiy, reach;
};

// How far from k's segment the on-segment test can accept a point, with room to spare (see the
// file's header).
double AcceptedReach(const T2pField& k) {
    const double len = Distance(k.x1, k.y1, k.x2, k.y2);
    return 2 * kNoLength + 2 * kNoLength * len +
           kRoundingMargin *
               (std::fabs(k.x1) + std::fabs(k.y1) + std::fabs(k.x2) + std::fabs(k.y2) + len + 1);
}

// k's box widened so that every point the on-segment test accepts lies inside; false when the
// widened box is not finite (the test is then done by scanning).
bool WidenedBox(const T2pField& k, Box& box) {
    const double margin = AcceptedReach(k);
    box = {std::min(k.x1, k.x2) - margin, std::min(k.y1, k.y2) - margin,
           std::max(k.x1, k.x2) + margin, std::max(k.y1, k.y2) + margin, margin};
    return std::isfinite(box.lox) && std::isfinite(box.loy) && std::isfinite(box.hix) &&
           std::isfinite(box.hiy);
}

bool Inside(const T2pField& c, const Box& b) {
    return c.x1 >= b.lox && c.x1 <= b.hix && c.y1 >= b.loy && c.y1 <= b.hiy && c.x2 >= b.lox &&
           c.x2 <= b.hix && c.y2 >= b.loy && c.y2 <= b.hiy;
}

// A key of the direction of c's line, the same for both ways along it: 0 along the x axis,
// rising with the angle to 2 at a half turn, where it wraps to 0 again. Keys of lines at an
// angle a apart (taken within a quarter turn) differ by at most a, wrapped: the key's rate of
// change with the angle is 1 / (|cos| + |sin|)^2, at most 1. A candidate of no run gets 0.
double DirectionKey(const T2pField& c) {
    double dx = c.x2 - c.x1, dy = c.y2 - c.y1;
    if (dy < 0 || (dy == 0 && dx < 0)) {
        dx = -dx;
        dy = -dy;
    }
    if (dy == 0 && dx == 0) return 0;
    return dx >= 0 ? dy / (dx + dy) : 1 + -dx / (dy - dx);
}

// A lower bound of c's length: |dx| + |dy| is at most sqrt(2) times it.
double ShortestBound(const T2pField& c) {
    return (std::fabs(c.x2 - c.x1) + std::fabs(c.y2 - c.y1)) / 2;
}

// Widens a window of direction keys beyond the rounding of the keys and the runs (below 1e-15).
constexpr double kKeySlack = 1e-9;

// The half-width of the window of direction keys that holds every candidate of length at least
// `shortest` within a candidate of reach `reach`, or a negative number when the window would not
// be narrow (a quarter of the keys or more).
double KeyWindow(double reach, double shortest) {
    const double sine = 2 * reach / shortest;
    return sine < 0.25 ? 2 * sine + kKeySlack : -1;
}

bool Inside(const Tree::Item& item, const Box& b) {
    for (int e = 0; e < 2; ++e) {
        const double x = item.p[2 * e], y = item.p[2 * e + 1];
        if (x < b.lox || x > b.hix || y < b.loy || y > b.hiy) return false;
    }
    return true;
}

bool Overlaps(const Tree::Node& n, const Box& b) {
    for (int e = 0; e < 2; ++e) {
        const int x = 2 * e, y = 2 * e + 1;
        if (n.hi[x] < b.lox || n.lo[x] > b.hix || n.hi[y] < b.loy || n.lo[y] > b.hiy) return false;
    }
    return true;
}

bool ContainsAnyInTree(const CandidateList& sl, const Tree& tree, size_t k, const Box& box,
                       std::vector<int32_t>& stack) {
    const auto& nodes = tree.nodes();
    const auto& items = tree.items();
    stack.assign(1, 0);
    while (!stack.empty()) {
        const Tree::Node& n = nodes[stack.back()];
        stack.pop_back();
        if (!Overlaps(n, box)) continue;
        if (!n.IsLeaf()) {
            stack.push_back(n.left);
            stack.push_back(n.right);
            continue;
        }
        for (int32_t i = n.begin; i < n.end; ++i) {
            const size_t l = items[i].key;
            if (l != k && Inside(items[i], box) && LiesWithin(sl[k], sl[l])) return true;
        }
    }
    return false;
}

// The candidates' first ends in a uniform grid, for lists whose candidates are short next to
// their spread (gap segments are at most the longest gap long): a candidate l can lie within k
// only when l's first end lies in k's widened box, so a search of the cells that box reaches
// (GridCellRange, the same monotone cell function as the grid's) finds every such l. The
// cells are at least as wide as the widest widened box, so a search looks into at most two
// cells along each axis. A cell of more than a few candidates keeps them in the order of their
// direction keys, so that a search reads only the window of directions near k's: candidates
// along one curve (the chords between the ends of a ring of lines) crowd a cell more with
// every doubling of their number, but not the window. Nothing when that does not pay: few
// candidates, long ones, or a cell crowded by candidates that start at one place along nearly
// one direction.
class FirstEndGrid {
  public:
    static std::optional<FirstEndGrid> Build(const CandidateList& sl) {
        constexpr size_t kFewest = 64;
        constexpr double kPerCell = 2;
        std::vector<int32_t> finite;
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0, widest = 0;
        for (size_t k = 0; k < sl.size(); ++k) {
            // A candidate with an infinite or NaN end lies on no segment with finite ends; one
            // whose widened box is not finite (at the edge of the doubles) is left to the tree.
            if (!IsFinite(sl[k])) continue;
            Box box;
            if (!WidenedBox(sl[k], box)) return std::nullopt;
            if (finite.empty()) {
                x0 = x1 = sl[k].x1;
                y0 = y1 = sl[k].y1;
            }
            finite.push_back(static_cast<int32_t>(k));
            x0 = std::min(x0, sl[k].x1);
            x1 = std::max(x1, sl[k].x1);
            y0 = std::min(y0, sl[k].y1);
            y1 = std::max(y1, sl[k].y1);
            widest = std::max({widest, box.hix - box.lox, box.hiy - box.loy});
        }
        const double n = static_cast<double>(finite.size());
        if (finite.size() < kFewest) return std::nullopt;
        const double spacing = std::max(std::sqrt((x1 - x0) * (y1 - y0) * kPerCell / n),
                                        std::max(x1 - x0, y1 - y0) * kPerCell / n);
        const double cell = std::max(spacing, widest);
        if (!std::isfinite(cell) || !(cell > 0)) return std::nullopt;
        FirstEndGrid grid;
        grid.x0_ = x0;
        grid.y0_ = y0;
        grid.scale_ = 1 / cell;
        const double nx = std::floor((x1 - x0) * grid.scale_) + 1;
        const double ny = std::floor((y1 - y0) * grid.scale_) + 1;
        if (!(nx * ny <= 4 * n + 16)) return std::nullopt;
        grid.nx_ = static_cast<int32_t>(nx);
        grid.ny_ = static_cast<int32_t>(ny);
        const size_t cells = static_cast<size_t>(nx * ny);
        grid.start_.assign(cells + 1, 0);
        std::vector<int32_t> cell_of(finite.size());
        int32_t fullest = 0;
        for (size_t i = 0; i < finite.size(); ++i) {
            const T2pField& c = sl[finite[i]];
            cell_of[i] = GridCellOf(c.x1, c.y1, x0, y0, grid.scale_, grid.nx_, grid.ny_);
            fullest = std::max(fullest, ++grid.start_[cell_of[i] + 1]);
        }
        for (size_t c = 0; c < cells; ++c) grid.start_[c + 1] += grid.start_[c];
        grid.in_cells_.resize(finite.size());
        std::vector<int32_t> next(grid.start_.begin(), grid.start_.end() - 1);
        for (size_t i = 0; i < finite.size(); ++i) grid.in_cells_[next[cell_of[i]]++] = finite[i];
        if (fullest > kScanned && !grid.SortCrowdedCells(sl)) return std::nullopt;
        return grid;
    }

    // The finite candidates, cell by cell: neighbours in the plane lie close together.
    const std::vector<int32_t>& in_cells() const { return in_cells_; }

    // Whether another candidate whose first end lies in k's box lies within k.
    bool ContainsAny(const CandidateList& sl, size_t k, const Box& box) const {
        int32_t ix0, ix1, iy0, iy1;
        GridCellRange(box.lox, box.hix, x0_, scale_, nx_, ix0, ix1);
        GridCellRange(box.loy, box.hiy, y0_, scale_, ny_, iy0, iy1);
        // A k of no run has no direction to narrow the search by.
        if (keys_.empty() || (sl[k].x1 == sl[k].x2 && sl[k].y1 == sl[k].y2)) {
            for (int32_t iy = iy0; iy <= iy1; ++iy) {
                const int32_t row = iy * nx_;
                if (AnyWithin(sl, k, box, start_[row + ix0], start_[row + ix1 + 1])) return true;
            }
            return false;
        }
        const double key = DirectionKey(sl[k]);
        for (int32_t iy = iy0; iy <= iy1; ++iy) {
            for (int32_t ix = ix0; ix <= ix1; ++ix) {
                const int32_t cell = iy * nx_ + ix;
                const int32_t begin = start_[cell], end = start_[cell + 1];
                if (end - begin <= kScanned) {
                    if (AnyWithin(sl, k, box, begin, end)) return true;
                    continue;
                }
                const double half = KeyWindow(box.reach, shortest_[cell]);
                const bool found =
                    half < 0 ? AnyWithin(sl, k, box, begin, end)
                             : AnyWithinKeys(sl, k, box, begin, end, key - half, key + half);
                if (found) return true;
            }
        }
        return false;
    }

  private:
    // Cells of at most this many candidates are read whole.
    static constexpr int32_t kScanned = 32;
    // A cell is crowded when more candidates than this share one window of directions there.
    static constexpr int32_t kCrowded = 64;

    // Orders each cell of more than kScanned candidates by direction key and notes the shortest
    // of them; false when a cell is crowded: more than kCrowded candidates in it lie within the
    // window that a search from there would read.
    bool SortCrowdedCells(const CandidateList& sl) {
        const size_t cells = start_.size() - 1;
        std::vector<std::pair<double, int32_t>> by_key;
        for (size_t c = 0; c < cells; ++c) {
            const int32_t begin = start_[c], end = start_[c + 1];
            if (end - begin <= kScanned) continue;
            if (keys_.empty()) {
                keys_.assign(in_cells_.size(), 0);
                shortest_.assign(cells, 0);
            }
            by_key.clear();
            double shortest = ShortestBound(sl[in_cells_[begin]]);
            for (int32_t i = begin; i < end; ++i) {
                by_key.emplace_back(DirectionKey(sl[in_cells_[i]]), in_cells_[i]);
                shortest = std::min(shortest, ShortestBound(sl[in_cells_[i]]));
            }
            std::sort(by_key.begin(), by_key.end());
            for (int32_t i = begin; i < end; ++i) {
                keys_[i] = by_key[i - begin].first;
                in_cells_[i] = by_key[i - begin].second;
            }
            shortest_[c] = shortest;
            const double half = KeyWindow(AcceptedReach(sl[in_cells_[begin]]), shortest);
            if (end - begin > kCrowded &&
                (half < 0 || MostWithin(begin, end, 2 * half) > kCrowded)) {
                return false;
            }
        }
        return true;
    }

    // The most keys of [begin, end) within `width` of each other.
    int32_t MostWithin(int32_t begin, int32_t end, double width) const {
        int32_t most = 0;
        for (int32_t i = begin, j = begin; j < end; ++j) {
            while (keys_[j] - keys_[i] > width) ++i;
            most = std::max(most, j - i + 1);
        }
        return most;
    }

    [[gnu::always_inline]] bool AnyWithin(const CandidateList& sl, size_t k, const Box& box,
                                          int32_t begin, int32_t end) const {
        for (int32_t i = begin; i < end; ++i) {
            const size_t l = static_cast<size_t>(in_cells_[i]);
            if (l != k && Inside(sl[l], box) && LiesWithin(sl[k], sl[l])) return true;
        }
        return false;
    }

    // The candidates of the sorted cell [begin, end) whose keys lie within [from, to], wrapped
    // at 2 (the half turn).
    bool AnyWithinKeys(const CandidateList& sl, size_t k, const Box& box, int32_t begin,
                       int32_t end, double from, double to) const {
        auto within = [&](double a, double b) {
            const auto first = keys_.begin();
            const int32_t lo =
                static_cast<int32_t>(std::lower_bound(first + begin, first + end, a) - first);
            const int32_t hi =
                static_cast<int32_t>(std::upper_bound(first + lo, first + end, b) - first);
            return AnyWithin(sl, k, box, lo, hi);
        };
        return within(std::max(from, 0.0), std::min(to, 2.0)) ||
               (from < 0 && within(from + 2, 2)) || (to > 2 && within(0, to - 2));
    }

    double x0_ = 0, y0_ = 0, scale_ = 1;
    int32_t nx_ = 0, ny_ = 0;
    std::vector<int32_t> start_;     // per cell, where its candidates begin in in_cells_
    std::vector<int32_t> in_cells_;  // candidate numbers, cell by cell
    std::vector<double> keys_;       // their direction keys, in the cells kept in that order
    std::vector<double> shortest_;   // per cell, a bound below its candidates' lengths
};

// Each candidate's test only reads the list and the index, so the candidates are shared out
// among the threads in `order`; a byte per flag, as neighbouring bits of a vector<bool> would
// race. contained(k, stack) tells whether candidate k holds another.
template <class Contained>
std::vector<bool> KeepUncontained(const CandidateList& sl, const std::vector<uint32_t>& order,
                                  const Contained& contained) {
    std::vector<char> flags(sl.size(), 0);
    const size_t per_chunk = 1024;
    const int workers = WorkerCount(sl.size(), per_chunk);
    std::vector<std::vector<int32_t>> stacks(workers);
    ParallelChunks(workers, order.size(), per_chunk, [&](int w, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) flags[order[i]] = contained(order[i], stacks[w]);
    });
    std::vector<bool> keep(sl.size());
    for (size_t k = 0; k < sl.size(); ++k) keep[k] = !flags[k];
    return keep;
}

// The candidates `first` names in its order, then the others in list order.
std::vector<uint32_t> OrderFrom(const std::vector<int32_t>& first, size_t count) {
    std::vector<uint32_t> order;
    order.reserve(count);
    std::vector<char> placed(count, 0);
    for (const int32_t k : first) {
        order.push_back(static_cast<uint32_t>(k));
        placed[k] = 1;
    }
    for (size_t k = 0; k < count; ++k) {
        if (!placed[k]) order.push_back(static_cast<uint32_t>(k));
    }
    return order;
}

}  // namespace

std::vector<bool> IndexedUncontained(const CandidateList& sl) {
    if (const std::optional<FirstEndGrid> grid = FirstEndGrid::Build(sl)) {
        return KeepUncontained(
            sl, OrderFrom(grid->in_cells(), sl.size()), [&](size_t k, std::vector<int32_t>&) {
                Box box;
                return IsFinite(sl[k]) && WidenedBox(sl[k], box) ? grid->ContainsAny(sl, k, box)
                                                                 : ContainsAnyByScan(sl, k);
            });
    }
    std::vector<Tree::Item> items;
    items.reserve(sl.size());
    for (size_t l = 0; l < sl.size(); ++l) {
        // A candidate with an infinite or NaN end lies on no segment with finite ends.
        if (IsFinite(sl[l])) items.push_back({{sl[l].x1, sl[l].y1, sl[l].x2, sl[l].y2}, l, {}});
    }
    // Leaves of a few dozen candidates: building the tree is most of the filter's work, and
    // with such leaves it takes about 60% of the time that leaves of eight take, while the
    // queries, which test a leaf's candidates one by one, stay about as fast.
    const Tree tree(std::move(items), kCandidatesPerLeaf);
    // The candidates in the tree's order first, so that consecutive queries walk the same
    // nodes while they are in the cache, then those the tree does not hold.
    std::vector<int32_t> in_tree;
    in_tree.reserve(tree.items().size());
    for (const Tree::Item& item : tree.items()) in_tree.push_back(static_cast<int32_t>(item.key));
    return KeepUncontained(
        sl, OrderFrom(in_tree, sl.size()), [&](size_t k, std::vector<int32_t>& stack) {
            Box box;
            return IsFinite(sl[k]) && WidenedBox(sl[k], box)
                       ? !tree.empty() && ContainsAnyInTree(sl, tree, k, box, stack)
                       : ContainsAnyByScan(sl, k);
        });
}

}  // namespace g513
