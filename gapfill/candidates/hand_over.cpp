// SPDX-License-Identifier: MIT
// Handing the targets over to the candidate list in the literal order.
#include "gapfill/candidates/hand_over.h"

#include <algorithm>

#include "gapfill/candidates/candidate_list.h"
#include "gapfill/element_geometry.h"

namespace g513 {

Candidates::Candidates(SearchAlgorithm algorithm, CandidateList& list) : list_(list) {
    if (algorithm == SearchAlgorithm::indexed) index_.emplace();
}

void Candidates::Reserve(size_t entries) {
    if (index_) index_->Reserve(list_, entries);
}

Candidates::Segment Candidates::Prepare(double x1, double y1, double x2, double y2) const {
    return {x1, y1, x2, y2, index_ ? CandidateIndex::KeyOf(x1, y1, x2, y2) : CandidateIndex::Key{}};
}

bool Candidates::Add(double x1, double y1, double x2, double y2) {
    return Add(Prepare(x1, y1, x2, y2));
}

bool Candidates::Add(const Segment& s) {
    return index_ ? index_->AddGapLine(list_, s.x1, s.y1, s.x2, s.y2, s.key)
                  : AddGapLine(list_, s.x1, s.y1, s.x2, s.y2);
}

void Candidates::Expect(const Segment& s) const {
    if (index_) index_->Prefetch(s.key);
}

void Candidates::ExpectAgain(const Segment& s) const {
    if (index_) index_->PrefetchEntries(list_, s.key);
}

bool HandOverEnds(const EndTargets& targets, size_t first_end, const EndPoints& from,
                  Candidates& candidates) {
    bool handed = false;
    if (const std::array<double, 2>* t = targets.At(first_end)) {
        candidates.Add(from.x1, from.y1, (*t)[0], (*t)[1]);
        handed = true;
    }
    if (const std::array<double, 2>* t = targets.At(first_end + 1)) {
        candidates.Add(from.x2, from.y2, (*t)[0], (*t)[1]);
        handed = true;
    }
    return handed;
}

namespace {

// The segments of one line's ends, prepared for the hand-over.
struct LineSegments {
    int n = 0;
    Candidates::Segment segment[2];
};

LineSegments SegmentsOf(const EndTargets& targets, const TEntLine& l, size_t line,
                        const Candidates& candidates) {
    LineSegments s;
    const size_t first_end = EndTargets::LineEnd(line, 0);
    if (const std::array<double, 2>* t = targets.At(first_end)) {
        s.segment[s.n++] = candidates.Prepare(l.x1, l.y1, (*t)[0], (*t)[1]);
    }
    if (const std::array<double, 2>* t = targets.At(first_end + 1)) {
        s.segment[s.n++] = candidates.Prepare(l.x2, l.y2, (*t)[0], (*t)[1]);
    }
    return s;
}

}  // namespace

// The lines are handed over in the table's order, but an indexed search found their targets in
// its own order, and the candidates' hashes fall anywhere: the memory that later lines'
// hand-overs read is asked for some lines ahead, first the targets, then (once those have
// arrived) the segments are prepared and the candidate list's buckets asked for, then the
// entries those buckets begin with. Each segment is prepared once, in a ring of the lines ahead.
int32_t HandOverLineEnds(const EndTargets& targets, std::span<const TEntLine> lines,
                         Candidates& candidates, const HitCounter& hit) {
    constexpr size_t kEntriesAhead = 4, kBucketsAhead = 8, kTargetsAhead = 16, kRing = 16;
    static_assert(kRing > kBucketsAhead);
    LineSegments ring[kRing];
    auto prepare = [&](size_t line) {
        LineSegments& s = ring[line % kRing];
        s = SegmentsOf(targets, lines[line], line, candidates);
        for (int k = 0; k < s.n; ++k) candidates.Expect(s.segment[k]);
    };
    for (size_t line = 0; line < std::min(kBucketsAhead, lines.size()); ++line) prepare(line);
    int32_t hits = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        targets.Prefetch(EndTargets::LineEnd(i + kTargetsAhead, 0));
        targets.Prefetch(EndTargets::LineEnd(i + kTargetsAhead, 1));
        if (i + kBucketsAhead < lines.size()) prepare(i + kBucketsAhead);
        if (i + kEntriesAhead < lines.size()) {
            const LineSegments& ahead = ring[(i + kEntriesAhead) % kRing];
            for (int k = 0; k < ahead.n; ++k) candidates.ExpectAgain(ahead.segment[k]);
        }
        const LineSegments& s = ring[i % kRing];
        if (s.n == 0) continue;
        for (int k = 0; k < s.n; ++k) candidates.Add(s.segment[k]);
        hit(++hits);
    }
    return hits;
}

int32_t HandOverArcEnds(const EndTargets& targets, std::span<const TEntArc> arcs,
                        Candidates& candidates, const HitCounter& hit) {
    int32_t hits = 0;
    for (size_t k = 0; k < arcs.size(); ++k) {
        const TEntArc& a = arcs[k];
        if (IsClosed(GeometryOf(a))) continue;  // no ends, no targets
        if (!HandOverEnds(targets, targets.ArcEnd(k, 0), ArcEnds(a, false), candidates)) continue;
        hit(++hits);
    }
    return hits;
}

}  // namespace g513
