// SPDX-License-Identifier: MIT
// Duplicate test of the candidate list by hashing. Two coordinates count as equal within 1e-10;
// each coordinate is cut into cells of 1e-4, and a query probes, for every coordinate near a
// cell boundary, the neighbouring cell too. Why nothing equal is missed: for |x| < 2^29, x / h
// is accurate to better than 5e-4 and two equal coordinates lie 1e-6 cells apart, so when they
// fall into different cells the queried one lies within 0.01 of the boundary between them. From
// 2^29 on, distinct doubles lie more than 1.1e-7 apart, so equal means the same double and the
// value itself is the code. Infinite and NaN coordinates are never equal to anything (their
// difference is NaN), so such segments are neither stored nor looked up.
#include "gapfill/candidate_index.h"

#include <bit>
#include <cmath>

#include "gapfill/candidate_list.h"
#include "gapfill/hash_mix.h"
#include "geometry/plane.h"
#include "platform/platform.h"

namespace g513 {

namespace {

constexpr double kCell = 1e-4;
constexpr double kNearBoundary = 0.01;
constexpr double kExactFrom = 536870912.0;  // 2^29

struct CoordCodes {
    int n = 0;
    uint64_t code[2] = {0, 0};
};

// The code of x's own cell first, then the neighbour a coordinate equal to x may lie in.
CoordCodes Codes(double x) {
    CoordCodes c;
    if (std::fabs(x) >= kExactFrom) {
        c.n = 1;
        c.code[0] = std::bit_cast<uint64_t>(x) ^ 0x8000'0000'0000'0000u;
        return c;
    }
    const double q = x / kCell;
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

// The bucket code of a segment from its coordinates' own cells: where it is stored, and the
// first place a lookup probes.
uint64_t PrimaryHash(double x1, double y1, double x2, double y2) {
    return HashCodes(Codes(x1).code[0], Codes(y1).code[0], Codes(x2).code[0], Codes(y2).code[0]);
}

bool AllFinite(double x1, double y1, double x2, double y2) {
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

}  // namespace

bool CandidateIndex::Holds(const CandidateList& sl, double x1, double y1, double x2,
                           double y2) const {
    if (heads_.empty() || !AllFinite(x1, y1, x2, y2)) return false;
    const uint64_t mask = heads_.size() - 1;
    const CoordCodes cx1 = Codes(x1), cy1 = Codes(y1), cx2 = Codes(x2), cy2 = Codes(y2);
    // An equal entry stored in either direction has the codes of (x1, y1, x2, y2) or of
    // (x2, y2, x1, y1) among the probed combinations.
    const CoordCodes* orders[2][4] = {{&cx1, &cy1, &cx2, &cy2}, {&cx2, &cy2, &cx1, &cy1}};
    for (const auto& o : orders) {
        for (int a = 0; a < o[0]->n; ++a) {
            for (int b = 0; b < o[1]->n; ++b) {
                for (int c = 0; c < o[2]->n; ++c) {
                    for (int d = 0; d < o[3]->n; ++d) {
                        const uint64_t h =
                            HashCodes(o[0]->code[a], o[1]->code[b], o[2]->code[c], o[3]->code[d]);
                        for (int32_t e = heads_[h & mask]; e >= 0; e = next_[e]) {
                            if (SameSegment(sl[e], x1, y1, x2, y2)) return true;
                        }
                    }
                }
            }
        }
    }
    return false;
}

void CandidateIndex::Insert(const CandidateList& sl, int32_t entry) {
    const T2pField& e = sl[entry];
    if (static_cast<int32_t>(next_.size()) <= entry) next_.resize(entry + 1, -1);
    if (!AllFinite(e.x1, e.y1, e.x2, e.y2)) return;
    const uint64_t h = PrimaryHash(e.x1, e.y1, e.x2, e.y2);
    int32_t& head = heads_[h & (heads_.size() - 1)];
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
    for (int32_t e = 0; e < static_cast<int32_t>(sl.size()); ++e) Insert(sl, e);
}

void CandidateIndex::Reserve(CandidateList& sl, size_t entries) {
    sl.reserve(entries);
    next_.reserve(entries);
    if (heads_.size() < 2 * (entries + 1)) Rehash(sl, 4 * (entries + 1));
}

void CandidateIndex::Prefetch(double x1, double y1, double x2, double y2) const {
    if (heads_.empty() || !AllFinite(x1, y1, x2, y2)) return;
    const uint64_t mask = heads_.size() - 1;
    platform::PrefetchForReading(&heads_[PrimaryHash(x1, y1, x2, y2) & mask]);
    platform::PrefetchForReading(&heads_[PrimaryHash(x2, y2, x1, y1) & mask]);
}

void CandidateIndex::PrefetchEntries(const CandidateList& sl, double x1, double y1, double x2,
                                     double y2) const {
    if (heads_.empty() || !AllFinite(x1, y1, x2, y2)) return;
    const uint64_t mask = heads_.size() - 1;
    for (const uint64_t h : {PrimaryHash(x1, y1, x2, y2), PrimaryHash(x2, y2, x1, y1)}) {
        const int32_t e = heads_[h & mask];
        if (e < 0) continue;
        platform::PrefetchForReading(&sl[e]);
        platform::PrefetchForReading(&next_[e]);
    }
}

bool CandidateIndex::AddGapLine(CandidateList& sl, double x1, double y1, double x2, double y2) {
    if (Holds(sl, x1, y1, x2, y2)) return false;
    sl.push_back(T2pField{x1, y1, x2, y2});
    if (!Grow(sl)) Insert(sl, static_cast<int32_t>(sl.size()) - 1);
    return true;
}

}  // namespace g513
