// SPDX-License-Identifier: MIT
// The ends a run leaves open: one rule of touching, tested pair by pair. A first pass answers
// the ends that need no index (most of a filled drawing's: a new segment starts or ends there,
// or the element that touched the end before touches this one too); for the rest an index picks
// the pairs worth testing: a grid of the elements' boxes for an ordinary drawing, and a tree of
// their boxes and rings for what crowds the grid or spans it. Copies of one element are indexed
// once.
#include "gapfill/open_ends/open_ends.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <utility>
#include <vector>

#include "gapfill/element_key.h"
#include "gapfill/hash_mix.h"
#include "gapfill/open_ends/box_index.h"
#include "gapfill/open_ends/reach_shapes.h"
#include "gapfill/open_ends/ring_box_tree.h"
#include "gapfill/open_ends/touch_rule.h"
#include "gapfill/parallel_chunks.h"
#include "geometry/plane.h"
#include "platform/platform.h"

namespace g513 {

namespace {

// The ends whose flag is set, with finite coordinates.
std::vector<OpenEnd> Collect(const TouchRule& rule, const std::vector<uint8_t>& open) {
    std::vector<OpenEnd> result;
    platform::ReserveInHugePages(result,
                                 static_cast<size_t>(std::count(open.begin(), open.end(), 1)));
    for (size_t e = 0; e < open.size(); ++e) {
        if (open[e]) result.push_back(rule.Ends().At(e).where);
    }
    return result;
}

// Elements a worker takes at a time while the indexes are built.
constexpr size_t kElementsPerChunk = 4096;

// Calls work(i) for every i in [0, n), on every hardware thread.
template <class Work>
void ForEachInParallel(size_t n, Work&& work) {
    ParallelChunks(WorkerCount(n, kElementsPerChunk), n, kElementsPerChunk,
                   [&](int, size_t begin, size_t end) {
                       for (size_t i = begin; i < end; ++i) work(i);
                   });
}

// Sorts `v` in as many pieces as there are workers, side by side, and merges them.
template <class T>
void SortInParallel(std::vector<T>& v) {
    const size_t pieces = static_cast<size_t>(WorkerCount(v.size(), kElementsPerChunk));
    auto bound = [&](size_t k) {
        return v.begin() + static_cast<ptrdiff_t>(v.size() * k / pieces);
    };
    ParallelChunks(static_cast<int>(pieces), pieces, 1,
                   [&](int, size_t k, size_t) { std::sort(bound(k), bound(k + 1)); });
    for (size_t width = 1; width < pieces; width *= 2) {
        for (size_t k = 0; k + width < pieces; k += 2 * width) {
            std::inplace_merge(bound(k), bound(k + width), bound(std::min(k + 2 * width, pieces)));
        }
    }
}

// The elements the grid handed back, each shape once: the copies of one element together, the
// first standing for them all and the second, where there is one, for the first itself. They are
// sorted by a hash of their shape, and where hashes agree, by the shape itself.
RingBoxTree IndexRest(const TouchRule& rule, std::vector<uint64_t> keys) {
    std::vector<std::pair<uint64_t, uint64_t>> hashed;  // hash, key
    platform::ResizeInWholeHugePages(hashed, keys.size());
    ForEachInParallel(keys.size(), [&](size_t i) {
        uint64_t h = 0;
        for (const uint64_t v : rule.Identity(keys[i])) h = HashMix(h, v);
        hashed[i] = {h, keys[i]};
    });
    std::vector<uint64_t>().swap(keys);
    SortInParallel(hashed);
    // The chosen elements and their others, written over the ones already read.
    size_t chosen = 0;
    auto choose = [&](uint64_t key, uint64_t other) { hashed[chosen++] = {key, other}; };
    for (size_t i = 0; i < hashed.size();) {
        size_t end = i + 1;
        while (end < hashed.size() && hashed[end].first == hashed[i].first) ++end;
        if (end == i + 1) {
            choose(hashed[i].second, hashed[i].second);
            ++i;
            continue;
        }
        // Most often the shapes that share a hash are copies of one.
        const ShapeBits first = rule.Identity(hashed[i].second);
        bool copies = true;
        for (size_t k = i + 1; k < end && copies; ++k) {
            copies = rule.Identity(hashed[k].second) == first;
        }
        if (copies) {
            choose(hashed[i].second, hashed[i + 1].second);
            i = end;
            continue;
        }
        // Shapes that only share their hash are told apart here.
        std::vector<std::pair<ShapeBits, uint64_t>> run;
        for (size_t k = i; k < end; ++k)
            run.emplace_back(rule.Identity(hashed[k].second), hashed[k].second);
        std::sort(run.begin(), run.end());
        for (size_t k = 0; k < run.size();) {
            size_t same = k + 1;
            while (same < run.size() && run[same].first == run[k].first) ++same;
            choose(run[k].second, same > k + 1 ? run[k + 1].second : run[k].second);
            k = same;
        }
        i = end;
    }
    std::vector<RingBoxTree::Item> items;
    platform::ResizeInWholeHugePages(items, chosen);
    ForEachInParallel(chosen, [&](size_t i) {
        const auto [key, other] = hashed[i];
        std::array<double, 4> box{};
        rule.Box(key, box);
        items[i] = RingBoxTree::MakeItem(box, rule.RingOf(key), key, other);
    });
    std::vector<std::pair<uint64_t, uint64_t>>().swap(hashed);
    return RingBoxTree(std::move(items));
}

// Copies of one element drawn one after the other: for each element, whether it has the shape
// of the one listed before it.
std::vector<uint8_t> SameAsPrevious(const TouchRule& rule) {
    const size_t n = rule.Elements().Count();
    std::vector<uint8_t> same(n, 0);
    ParallelChunks(WorkerCount(n, kElementsPerChunk), n, kElementsPerChunk,
                   [&](int, size_t begin, size_t end) {
                       if (begin == end) return;
                       auto previous =
                           rule.Identity(rule.Elements().At(begin == 0 ? 0 : begin - 1));
                       for (size_t i = begin; i < end; ++i) {
                           auto shape = rule.Identity(rule.Elements().At(i));
                           same[i] = i > 0 && shape == previous;
                           previous = shape;
                       }
                   });
    return same;
}

// The grid of the elements' boxes, the boxes worked out side by side, and the keys the grid
// does not hold, for the tree: those it hands back, and the first two of every run of copies
// drawn one after the other. The rest of such a run is left out: wherever an end's own element
// is one of the copies, one of the first two is not, and touches what the end's own would.
struct GridAndRest {
    BoxIndex grid;
    std::vector<uint64_t> rest;
};

GridAndRest IndexBoxes(const TouchRule& rule) {
    // Marks in place of a key: an element without a box or left out, one beyond single
    // precision, and one of the first two of a run of copies.
    constexpr uint64_t kNoBox = ~uint64_t{0}, kWide = kNoBox - 1, kCopy = kNoBox - 2;
    const std::vector<uint8_t> same = SameAsPrevious(rule);
    const size_t n = same.size();
    std::vector<BoxIndex::Item> items;
    platform::ResizeInWholeHugePages(items, n);
    ForEachInParallel(n, [&](size_t i) {
        const bool after_copy = same[i] && i > 0 && same[i - 1];
        const bool in_run = same[i] || (i + 1 < n && same[i + 1]);
        const uint64_t key = rule.Elements().At(i);
        BoxIndex::Box box;
        if (after_copy || !rule.Box(key, box)) {
            items[i].key = kNoBox;
        } else if (in_run) {
            items[i].key = kCopy;
        } else if (const std::optional<BoxIndex::Item> kept = BoxIndex::Keep(box, key)) {
            items[i] = *kept;
        } else {
            items[i].key = kWide;
        }
    });
    std::vector<BoxIndex::WideItem> wide;
    std::vector<uint64_t> copies;
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].key == kWide) {
            const uint64_t key = rule.Elements().At(i);
            BoxIndex::Box box;
            rule.Box(key, box);
            wide.push_back({box, key});
        } else if (items[i].key == kCopy) {
            copies.push_back(rule.Elements().At(i));
        } else if (items[i].key != kNoBox) {
            items[kept++] = items[i];
        }
    }
    items.resize(kept);
    GridAndRest index{BoxIndex(std::move(items), std::move(wide)), {}};
    index.rest = index.grid.TakeUngridded();
    index.rest.insert(index.rest.end(), copies.begin(), copies.end());
    return index;
}

// The answers for the last few ends a worker asked about. An end at the same place (the same
// bits) as one of them, whose own element has the same shape, has the same answer: every
// element other than its own touches it exactly when it touches the other end, and its own
// element is, for the other end, a copy of that end's own, and the other way round. Copies of
// an element drawn one after the other, a million of them, cost one question instead of a
// million.
class RecentEnds {
  public:
    std::optional<bool> Find(const TouchRule& rule, const EndPoint& p) const {
        for (size_t k = 0; k < count_; ++k) {
            const Answer& a = answers_[k];
            if (SameBits(a.x, p.where.x) && SameBits(a.y, p.where.y) &&
                rule.Identity(a.own) == rule.Identity(p.own)) {
                return a.open;
            }
        }
        return std::nullopt;
    }
    void Add(const EndPoint& p, bool open) {
        answers_[next_] = {p.where.x, p.where.y, p.own, open};
        next_ = (next_ + 1) % kKept;
        count_ = std::min(count_ + 1, kKept);
    }

  private:
    static constexpr size_t kKept = 4;
    struct Answer {
        double x, y;
        uint64_t own;
        bool open;
    };
    std::array<Answer, kKept> answers_{};
    size_t count_ = 0, next_ = 0;
};

// The elements that touched the last few ends a worker asked about. Most ends, in the order of
// their tables, are touched by an element that touched an end just before, or by the one listed
// after it: a star's hub by any of its spokes, a polyline's corner by the next line, copies of
// an element by each other. Testing those first spares the indexes for most ends; the rule
// decides each test, and an end they do not touch is looked up whole.
class RecentTouches {
  public:
    bool AnyTouches(const TouchRule& rule, const EndPoint& p) {
        for (size_t k = 0; k < count_; ++k) {
            if (rule.Touches(keys_[k], p)) return true;
        }
        if (count_ == 0) return false;
        const std::optional<uint64_t> next = rule.Elements().Next(keys_[0]);
        if (!next || !rule.Touches(*next, p)) return false;
        Add(*next);
        return true;
    }
    void Add(uint64_t key) {
        if (count_ > 0 && keys_[0] == key) return;
        keys_[1] = keys_[0];
        keys_[0] = key;
        count_ = std::min(count_ + 1, keys_.size());
    }

  private:
    std::array<uint64_t, 2> keys_{};
    size_t count_ = 0;
};

// Whether an element of the grid or of the tree touches the end.
bool Touched(const TouchRule& rule, const BoxIndex& boxes, const RingBoxTree& rest,
             const EndPoint& p) {
    auto touching = [&](uint64_t key) { return rule.Touches(key, p); };
    const double x = p.where.x, y = p.where.y;
    return boxes.AnyHolding(x, y, touching) ||
           rest.AnyNear(x, y, [&](uint64_t key, uint64_t other) {
               return touching(key == p.own ? other : key);
           });
}

// The new segments by the places of their ends. An end at the very place (the same bits) of
// a segment's end lies at distance 0 from it, so that segment touches it: in a filled drawing
// most ends are where a new segment starts or ends, and are answered without an index. One
// segment per place is kept; the rule still decides each test.
class SegmentEnds {
  public:
    explicit SegmentEnds(const CandidateList& segments) : segments_(segments) {
        size_t slots = 16;
        while (slots < 4 * segments.size()) slots *= 2;
        slots_.assign(slots, kEmpty);
        for (size_t i = 0; i < segments.size(); ++i) {
            const T2pField& s = segments[i];
            if (!AllFinite({s.x1, s.y1, s.x2, s.y2})) continue;
            Insert(s.x1, s.y1, i);
            Insert(s.x2, s.y2, i);
        }
    }

    // The key of a segment with an end at (x, y), if there is one.
    std::optional<uint64_t> At(double x, double y) const {
        for (size_t k = SlotOf(x, y); slots_[k] != kEmpty; k = Next(k)) {
            if (HasEndAt(slots_[k], x, y)) return ElementKey(ElementKind::segment, slots_[k]);
        }
        return std::nullopt;
    }

  private:
    static constexpr uint32_t kEmpty = ~uint32_t{0};

    bool HasEndAt(uint32_t segment, double x, double y) const {
        const T2pField& s = segments_[segment];
        return (SameBits(s.x1, x) && SameBits(s.y1, y)) || (SameBits(s.x2, x) && SameBits(s.y2, y));
    }
    size_t SlotOf(double x, double y) const {
        const uint64_t h =
            HashMix(HashMix(0, std::bit_cast<uint64_t>(x)), std::bit_cast<uint64_t>(y));
        return static_cast<size_t>(h) & (slots_.size() - 1);
    }
    size_t Next(size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
    void Insert(double x, double y, size_t segment) {
        size_t k = SlotOf(x, y);
        for (; slots_[k] != kEmpty; k = Next(k)) {
            if (HasEndAt(slots_[k], x, y)) return;
        }
        slots_[k] = static_cast<uint32_t>(segment);
    }

    const CandidateList& segments_;
    std::vector<uint32_t> slots_;  // segment indexes, at most half of them taken; kEmpty where none
};

// Ends a worker takes at a time: enough to make the hand-out cost nothing.
constexpr size_t kEndsPerChunk = 1024;
// How far ahead of the question at hand its end's element is asked for: about one wait for
// memory's worth of questions.
constexpr size_t kEndsAhead = 16;

// What the first pass knows of an end.
enum EndState : uint8_t { kTouched = 0, kOpen = 1, kUnknown = 2 };

// The first pass's answer for one end, in the ends' own order: an end at the place of an end
// just answered has its answer; an element that touched an end just before, or a new segment at
// the end's place, may touch it. Unknown when none of them does.
EndState CheapAnswer(const TouchRule& rule, const SegmentEnds& at_segments, const EndPoint& p,
                     RecentEnds& recent, RecentTouches& touches) {
    if (!AllFinite({p.where.x, p.where.y})) return kTouched;  // not a point: never listed
    if (const std::optional<bool> known = recent.Find(rule, p)) return *known ? kOpen : kTouched;
    bool touched = touches.AnyTouches(rule, p);
    if (!touched) {
        const std::optional<uint64_t> segment = at_segments.At(p.where.x, p.where.y);
        touched = segment && rule.Touches(*segment, p);
        if (touched) touches.Add(*segment);
    }
    if (!touched) return kUnknown;
    recent.Add(p, false);
    return kTouched;
}

// The first pass over every end; the ends it cannot answer are left unknown for the indexes.
std::vector<uint8_t> CheapStates(const TouchRule& rule, const SegmentEnds& at_segments,
                                 ProgressMeter* progress) {
    const size_t ends = rule.Ends().Count();
    std::vector<uint8_t> state(ends, kTouched);
    ParallelChunks(
        WorkerCount(ends, kEndsPerChunk), ends, kEndsPerChunk, [&](int, size_t begin, size_t end) {
            RecentEnds recent;
            RecentTouches touches;
            size_t answered = 0;
            for (size_t e = begin; e < end; ++e) {
                state[e] = CheapAnswer(rule, at_segments, rule.Ends().At(e), recent, touches);
                answered += state[e] != kUnknown;
            }
            Advance(progress, answered);
        });
    return state;
}

// The second pass: the ends left unknown, looked up in a grid of the elements' boxes and a tree
// of the rest, cell by cell. Their states become open or touched.
void AskIndexes(const TouchRule& rule, std::vector<uint8_t>& state, ProgressMeter* progress) {
    std::vector<uint32_t> unknown;
    for (size_t e = 0; e < state.size(); ++e) {
        if (state[e] == kUnknown) unknown.push_back(static_cast<uint32_t>(e));
    }
    if (unknown.empty()) return;
    GridAndRest index = IndexBoxes(rule);
    const BoxIndex& boxes = index.grid;
    const RingBoxTree rest = IndexRest(rule, std::move(index.rest));
    std::vector<uint32_t> order = boxes.QuestionOrder(unknown.size(), [&](size_t i) {
        const EndPoint p = rule.Ends().At(unknown[i]);
        return std::array<double, 2>{p.where.x, p.where.y};
    });
    for (uint32_t& i : order) i = unknown[i];
    std::vector<uint32_t>().swap(unknown);
    const size_t n = order.size();
    ParallelChunks(WorkerCount(n, kEndsPerChunk), n, kEndsPerChunk,
                   [&](int, size_t begin, size_t end) {
                       RecentEnds recent;
                       for (size_t i = begin; i < end; ++i) {
                           if (i + kEndsAhead < end) rule.Ends().Prefetch(order[i + kEndsAhead]);
                           const EndPoint p = rule.Ends().At(order[i]);
                           if (const std::optional<bool> known = recent.Find(rule, p)) {
                               state[order[i]] = *known ? kOpen : kTouched;
                               continue;
                           }
                           const bool open = !Touched(rule, boxes, rest, p);
                           state[order[i]] = open ? kOpen : kTouched;
                           recent.Add(p, open);
                       }
                       Advance(progress, end - begin);
                   });
}

// A flag for every end, set when it is open. The indexes are built only when the first pass
// leaves ends unknown, and freed on return, before the open ends are collected: together with
// them they would be the largest footprint of a run.
std::vector<uint8_t> OpenFlags(const TouchRule& rule, const CandidateList& segments,
                               ProgressMeter* progress) {
    BeginPhase(progress, WorkPhase::checking, rule.Ends().Count());
    std::vector<uint8_t> state;
    {
        const SegmentEnds at_segments(segments);
        state = CheapStates(rule, at_segments, progress);
    }
    AskIndexes(rule, state, progress);
    return state;
}

}  // namespace

std::vector<OpenEnd> FindOpenEnds(ElementTables tables, const CandidateList& segments,
                                  GapBounds bounds, ProgressMeter* progress) {
    const TouchRule rule(tables, segments, bounds);
    return Collect(rule, OpenFlags(rule, segments, progress));
}

size_t CountOpenEnds(ElementTables tables, const CandidateList& segments, GapBounds bounds,
                     ProgressMeter* progress) {
    const std::vector<uint8_t> open =
        OpenFlags(TouchRule(tables, segments, bounds), segments, progress);
    return static_cast<size_t>(std::count(open.begin(), open.end(), 1));
}

std::vector<OpenEnd> ReferenceOpenEnds(ElementTables tables, const CandidateList& segments,
                                       GapBounds bounds) {
    const TouchRule rule(tables, segments, bounds);
    std::vector<uint8_t> open(rule.Ends().Count(), 0);
    for (size_t e = 0; e < open.size(); ++e) {
        const EndPoint p = rule.Ends().At(e);
        if (!AllFinite({p.where.x, p.where.y})) continue;
        bool touched = false;
        rule.Elements().ForEach([&](uint64_t key) { touched = touched || rule.Touches(key, p); });
        open[e] = !touched;
    }
    return Collect(rule, open);
}

}  // namespace g513
