// SPDX-License-Identifier: MIT
// Duplicate test of the candidate list by hashing. Two coordinates count as equal within 1e-10;
// each coordinate is cut into cells of 1e-4, and a query probes, for every coordinate near a
// cell boundary, the neighbouring cell too. Why nothing equal is missed: for |x| < 2^29, x
// times 10,000 (exact) is rounded once, by at most half an ulp of 5.4e12, under 5e-4 cells, and
// two equal coordinates lie 1e-6 cells apart, so when they fall into different cells the queried
// one lies within 0.01 of the boundary between them. From 2^29 on, distinct doubles lie more
// than 1.1e-7 apart, so equal means the same double and the value itself is the code. Infinite
// and NaN coordinates are never equal to anything (their difference is NaN), so such segments
// are neither stored nor looked up.
#include "gapfill/candidates/candidate_index.h"

#include <bit>
#include <cmath>

#include "gapfill/candidates/candidate_list.h"
#include "gapfill/hash_mix.h"
#include "geometry/plane.h"
#include "platform/platform.h"

namespace g513 {

namespace {

constexpr double kCellsPerUnit = 1e4;  // cells of 1e-4, exactly 10,000 to a unit
constexpr double kNearBoundary = 0.01;
constexpr double kExactFrom = 536870912.0;  // 2^29

using Cells = CandidateIndex::Key::Cells;

// The code of x's own cell first, then the neighbour a coordinate equal to x may lie in.
Cells CellsOf(double x) {
    Cells c;
    if (std::fabs(x) >= kExactFrom) {
        c.n = 1;
        c.code[0] = std::bit_cast<uint64_t>(x) ^ 0x8000'0000'0000'0000u;
        return c;
    }
    const double q = x * kCellsPerUnit;
    const double cell = std::floor(q);
    const double frac = q - cell;
    c.n = 1;
    c.code[0] = static_cast<uint64_t>(static_cast<int64_t>(cell));
    if (frac < kNearBoundary) {
        c.code[c.n++] = static_cast<uint64_t>(static_cast<int64_t>(cell) - 1);
    } else if (frac > 1 - kNearBoundary) {
        c.code[c.n++] = static_cast<uint64_t>(static_cast<int64_t>(cell) + 1);
    }
    return c;
}

uint64_t HashCodes(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    return HashMix(HashMix(HashMix(HashMix(0, a), b), c), d);
}

bool AllFinite(double x1, double y1, double x2, double y2) {
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

}  // namespace

CandidateIndex::Key CandidateIndex::KeyOf(double x1, double y1, double x2, double y2) {
    Key k;
    k.finite = AllFinite(x1, y1, x2, y2);
    if (!k.finite) return k;
    k.cells[0] = CellsOf(x1);
    k.cells[1] = CellsOf(y1);
    k.cells[2] = CellsOf(x2);
    k.cells[3] = CellsOf(y2);
    const Cells* c = k.cells;
    // A segment is stored under the codes of its coordinates' own cells.
    k.primary[0] = HashCodes(c[0].code[0], c[1].code[0], c[2].code[0], c[3].code[0]);
    k.primary[1] = HashCodes(c[2].code[0], c[3].code[0], c[0].code[0], c[1].code[0]);
    return k;
}

bool CandidateIndex::Holds(const CandidateList& sl, double x1, double y1, double x2, double y2,
                           const Key& key) const {
    if (heads_.empty() || !key.finite) return false;
    const uint64_t mask = heads_.size() - 1;
    const Cells* c = key.cells;
    // An equal entry stored in either direction has the codes of (x1, y1, x2, y2) or of
    // (x2, y2, x1, y1) among the probed combinations.
    const Cells* orders[2][4] = {{&c[0], &c[1], &c[2], &c[3]}, {&c[2], &c[3], &c[0], &c[1]}};
    for (int order = 0; order < 2; ++order) {
        const Cells* const* o = orders[order];
        for (int a = 0; a < o[0]->n; ++a) {
            for (int b = 0; b < o[1]->n; ++b) {
                for (int d = 0; d < o[2]->n; ++d) {
                    for (int e = 0; e < o[3]->n; ++e) {
                        // The own cells' bucket is the key's.
                        const uint64_t h = a + b + d + e == 0
                                               ? key.primary[order]
                                               : HashCodes(o[0]->code[a], o[1]->code[b],
                                                           o[2]->code[d], o[3]->code[e]);
                        for (int32_t i = heads_[h & mask]; i >= 0; i = next_[i]) {
                            if (SameSegment(sl[i], x1, y1, x2, y2)) return true;
                        }
                    }
                }
            }
        }
    }
    return false;
}

// Stores an entry of the list, whose place in next_ exists, under its own cells' bucket.
void CandidateIndex::Insert(int32_t entry, uint64_t primary) {
    int32_t& head = heads_[primary & (heads_.size() - 1)];
    next_[entry] = head;
    head = entry;
}

// Keeps at least two buckets per entry, rehashing every entry of the list when the table
// grows. True when it did.
bool CandidateIndex::Grow(const CandidateList& sl) {
    if (heads_.size() >= 2 * (sl.size() + 1)) return false;
    Rehash(sl, 4 * (sl.size() + 1));
    return true;
}

// At least `buckets` buckets (a power of two), every entry of the list hashed anew.
void CandidateIndex::Rehash(const CandidateList& sl, size_t buckets) {
    size_t size = heads_.empty() ? 64 : heads_.size();
    while (size < buckets) size *= 2;
    heads_.assign(size, -1);
    next_.assign(sl.size(), -1);
    for (int32_t e = 0; e < static_cast<int32_t>(sl.size()); ++e) {
        const Key key = KeyOf(sl[e].x1, sl[e].y1, sl[e].x2, sl[e].y2);
        if (key.finite) Insert(e, key.primary[0]);
    }
}

void CandidateIndex::Reserve(CandidateList& sl, size_t entries) {
    sl.reserve(entries);
    next_.reserve(entries);
    if (heads_.size() < 2 * (entries + 1)) Rehash(sl, 4 * (entries + 1));
}

void CandidateIndex::Prefetch(const Key& key) const {
    if (heads_.empty() || !key.finite) return;
    const uint64_t mask = heads_.size() - 1;
    platform::PrefetchForReading(&heads_[key.primary[0] & mask]);
    platform::PrefetchForReading(&heads_[key.primary[1] & mask]);
}

void CandidateIndex::PrefetchEntries(const CandidateList& sl, const Key& key) const {
    if (heads_.empty() || !key.finite) return;
    const uint64_t mask = heads_.size() - 1;
    for (const uint64_t h : key.primary) {
        const int32_t e = heads_[h & mask];
        if (e < 0) continue;
        platform::PrefetchForReading(&sl[e]);
        platform::PrefetchForReading(&next_[e]);
    }
}

bool CandidateIndex::AddGapLine(CandidateList& sl, double x1, double y1, double x2, double y2) {
    return AddGapLine(sl, x1, y1, x2, y2, KeyOf(x1, y1, x2, y2));
}

bool CandidateIndex::AddGapLine(CandidateList& sl, double x1, double y1, double x2, double y2,
                                const Key& key) {
    if (Holds(sl, x1, y1, x2, y2, key)) return false;
    sl.push_back(T2pField{x1, y1, x2, y2});
    if (Grow(sl)) return true;
    next_.push_back(-1);
    if (key.finite) Insert(static_cast<int32_t>(sl.size()) - 1, key.primary[0]);
    return true;
}

}  // namespace g513
