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

    // The points must be finite: a NaN would make the boxes meaningless.
    explicit KdTree(std::vector<Item> items, int32_t leaf_size = 8)
        : items_(std::move(items)), leaf_size_(std::max<int32_t>(leaf_size, 1)) {
        if (items_.empty()) return;
        nodes_.reserve(2 * items_.size() / leaf_size_ + 2);
        Build(0, static_cast<int32_t>(items_.size()));
    }

    bool empty() const { return items_.empty(); }
    const std::vector<Item>& items() const { return items_; }
    const std::vector<Node>& nodes() const { return nodes_; }  // the root is nodes()[0]

  private:
    // Splits at the median of the widest dimension. Ties are ordered by the other coordinates
    // and the key, so coincident points stay together in whole subtrees, which a search can
    // then discard at once (thousands of ends in one spot cost a few nodes, not thousands).
    int32_t Build(int32_t begin, int32_t end) {
        const int32_t id = static_cast<int32_t>(nodes_.size());
        nodes_.push_back(Node{});
        Node node;
        node.begin = begin;
        node.end = end;
        node.lo = items_[begin].p;
        node.hi = items_[begin].p;
        node.min_key = items_[begin].key;
        for (int32_t i = begin + 1; i < end; ++i) {
            for (int k = 0; k < D; ++k) {
                node.lo[k] = std::min(node.lo[k], items_[i].p[k]);
                node.hi[k] = std::max(node.hi[k], items_[i].p[k]);
            }
            node.min_key = std::min(node.min_key, items_[i].key);
        }
        if (end - begin > leaf_size_) {
            int split = 0;
            for (int k = 1; k < D; ++k) {
                if (node.hi[k] - node.lo[k] > node.hi[split] - node.lo[split]) split = k;
            }
            const int32_t mid = begin + (end - begin) / 2;
            std::nth_element(items_.begin() + begin, items_.begin() + mid, items_.begin() + end,
                             [split](const Item& a, const Item& b) {
                                 for (int k = 0; k < D; ++k) {
                                     const int c = (split + k) % D;
                                     if (a.p[c] != b.p[c]) return a.p[c] < b.p[c];
                                 }
                                 return a.key < b.key;
                             });
            node.left = Build(begin, mid);
            node.right = Build(mid, end);
        }
        nodes_[id] = node;
        return id;
    }

    std::vector<Item> items_;
    std::vector<Node> nodes_;
    int32_t leaf_size_;
};

}  // namespace g513
