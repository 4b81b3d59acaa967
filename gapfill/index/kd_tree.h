// SPDX-License-Identifier: MIT
// A static k-d tree over keyed points in D dimensions: the shared skeleton of the target index
// of the gap search (D = 2) and of the containment index of the candidates (D = 4). It only
// arranges the points (each with a key and an optional payload) and records, for every node, the
// box around its points and the smallest key among them; the searches that walk it live beside
// their bounds.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace g513 {

struct NoPayload {};

template <int D, class Payload = NoPayload>
class KdTree {
  public:
    struct Item {
        std::array<double, D> p;
        uint64_t key;
        [[no_unique_address]] Payload extra;
    };

    struct Node {
        std::array<double, D> lo, hi;  // box around the node's points
        uint64_t min_key;
        int32_t begin, end;             // the node's points: items()[begin, end)
        int32_t left = -1, right = -1;  // children; -1 for a leaf
        bool IsLeaf() const { return left < 0; }
    };

    // How the tree treats points at one place (the same coordinates). Apart: as any others,
    // split by key where they crowd. Together: they always stay together in one subtree, so
    // that they lie next to each other in items(); and a node of one place is a leaf, however
    // many points it holds, whose first leaf_size items are those of its smallest keys.
    enum class Places { apart, together };

    // The points must be finite: a NaN would make the boxes meaningless.
    explicit KdTree(std::vector<Item> items, int32_t leaf_size = 8, Places places = Places::apart)
        : items_(std::move(items)),
          leaf_size_(std::max<int32_t>(leaf_size, 1)),
          places_together_(places == Places::together) {
        if (items_.empty()) return;
        nodes_.reserve(2 * items_.size() / leaf_size_ + 2);
        const int32_t n = static_cast<int32_t>(items_.size());
        Build(0, n, ExtentOf(0, n));
    }

    bool empty() const { return items_.empty(); }
    const std::vector<Item>& items() const { return items_; }
    const std::vector<Node>& nodes() const { return nodes_; }  // the root is nodes()[0]

    // The deepest a tree of at most 2^31 points gets (see Build): what a walk's stack of
    // pending nodes must hold.
    static constexpr int kMostLevels = 64;

  private:
    // Splits at the median of the widest dimension, in the order of the coordinates (the widest
    // first) and then the key. With places together, the points at one place form one run of
    // that order; when the median falls inside a run, the split moves to the run's nearer end
    // (so the depth is at most about twice that of plain median splits: a split beside a run
    // leaves a side of at most half the points, or a side that the next split parts into the
    // run, a leaf, and at most half the points; 64 levels for 2^31 points).
    struct Extent {
        std::array<double, D> lo, hi;
        uint64_t min_key;
    };

    Extent ExtentOf(int32_t begin, int32_t end) const {
        Extent e{items_[begin].p, items_[begin].p, items_[begin].key};
        for (int32_t i = begin + 1; i < end; ++i) {
            for (int k = 0; k < D; ++k) {
                e.lo[k] = std::min(e.lo[k], items_[i].p[k]);
                e.hi[k] = std::max(e.hi[k], items_[i].p[k]);
            }
            e.min_key = std::min(e.min_key, items_[i].key);
        }
        return e;
    }

    int32_t Build(int32_t begin, int32_t end, const Extent& extent) {
        const int32_t id = static_cast<int32_t>(nodes_.size());
        nodes_.push_back(Node{});
        Node node;
        node.begin = begin;
        node.end = end;
        node.lo = extent.lo;
        node.hi = extent.hi;
        node.min_key = extent.min_key;
        if (end - begin > leaf_size_ && places_together_ && node.lo == node.hi) {
            std::nth_element(items_.begin() + begin, items_.begin() + begin + leaf_size_ - 1,
                             items_.begin() + end,
                             [](const Item& a, const Item& b) { return a.key < b.key; });
        } else if (end - begin > leaf_size_) {
            int split = 0;
            for (int k = 1; k < D; ++k) {
                if (node.hi[k] - node.lo[k] > node.hi[split] - node.lo[split]) split = k;
            }
            const int32_t mid = begin + (end - begin) / 2;
            // Ties are ordered by the other coordinates and the key, so coincident points lie
            // together in whole subtrees, which a search can often discard at once.
            std::nth_element(items_.begin() + begin, items_.begin() + mid, items_.begin() + end,
                             [split](const Item& a, const Item& b) {
                                 for (int k = 0; k < D; ++k) {
                                     const int c = (split + k) % D;
                                     if (a.p[c] != b.p[c]) return a.p[c] < b.p[c];
                                 }
                                 return a.key < b.key;
                             });
            int32_t at = mid;
            Extent left = ExtentOf(begin, mid), right = ExtentOf(mid, end);
            // Points at the median's place lie on both sides only if the lower side reaches the
            // median's coordinate along the split.
            if (places_together_ && left.hi[split] == items_[mid].p[split]) {
                at = SplitBesideRun(begin, mid, end);
                if (at != mid) {
                    left = ExtentOf(begin, at);
                    right = ExtentOf(at, end);
                }
            }
            node.left = Build(begin, at, left);
            node.right = Build(at, end, right);
        }
        nodes_[id] = node;
        return id;
    }

    // With the median at `mid`, gathers the points at its place into one run about mid and
    // returns the end of the run nearer to mid that leaves neither side empty (mid itself when
    // the median's place is its own).
    int32_t SplitBesideRun(int32_t begin, int32_t mid, int32_t end) {
        const std::array<double, D> place = items_[mid].p;
        auto here = [&place](const Item& it) { return it.p == place; };
        const auto first = items_.begin();
        const int32_t run_begin = static_cast<int32_t>(
            std::partition(first + begin, first + mid, [&](const Item& it) { return !here(it); }) -
            first);
        const int32_t run_end =
            static_cast<int32_t>(std::partition(first + mid + 1, first + end, here) - first);
        if (run_begin == begin) return run_end;
        if (run_end == end) return run_begin;
        return mid - run_begin <= run_end - mid ? run_begin : run_end;
    }

    std::vector<Item> items_;
    std::vector<Node> nodes_;
    int32_t leaf_size_;
    bool places_together_;
};

}  // namespace g513
