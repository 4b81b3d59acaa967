// SPDX-License-Identifier: MIT
// Handing the targets over to the candidate list in the literal order.
#include "gapfill/hand_over.h"

#include "gapfill/arc_sweep.h"
#include "gapfill/candidate_list.h"

namespace g513 {

Candidates::Candidates(SearchAlgorithm algorithm, CandidateList& list) : list_(list) {
    if (algorithm == SearchAlgorithm::indexed) index_.emplace();
}

void Candidates::Reserve(size_t entries) {
    if (index_) index_->Reserve(list_, entries);
}

bool Candidates::Add(double x1, double y1, double x2, double y2) {
    return index_ ? index_->AddGapLine(list_, x1, y1, x2, y2) : AddGapLine(list_, x1, y1, x2, y2);
}

void Candidates::Expect(double x1, double y1, double x2, double y2) const {
    if (index_) index_->Prefetch(x1, y1, x2, y2);
}

void Candidates::ExpectAgain(double x1, double y1, double x2, double y2) const {
    if (index_) index_->PrefetchEntries(list_, x1, y1, x2, y2);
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

// The lines are handed over in the table's order, but an indexed search found their targets in
// its own order, and the candidates' hashes fall anywhere: the memory that later lines' hand-overs
// read is asked for some lines ahead, first the targets, then (once those have arrived) the
// candidate list's buckets, then the entries those buckets begin with.
void PrefetchLineHandOver(const EndTargets& targets, std::span<const TEntLine> lines, size_t line,
                          const Candidates& candidates) {
    constexpr size_t kEntriesAhead = 4, kBucketsAhead = 8, kTargetsAhead = 16;
    targets.Prefetch(EndTargets::LineEnd(line + kTargetsAhead, 0));
    targets.Prefetch(EndTargets::LineEnd(line + kTargetsAhead, 1));
    auto expect = [&](size_t ahead, auto&& hint) {
        if (line + ahead >= lines.size()) return;
        const TEntLine& l = lines[line + ahead];
        const size_t first_end = EndTargets::LineEnd(line + ahead, 0);
        if (const std::array<double, 2>* t = targets.At(first_end)) hint(l.x1, l.y1, *t);
        if (const std::array<double, 2>* t = targets.At(first_end + 1)) hint(l.x2, l.y2, *t);
    };
    expect(kBucketsAhead, [&](double x, double y, const std::array<double, 2>& t) {
        candidates.Expect(x, y, t[0], t[1]);
    });
    expect(kEntriesAhead, [&](double x, double y, const std::array<double, 2>& t) {
        candidates.ExpectAgain(x, y, t[0], t[1]);
    });
}

}  // namespace

int32_t HandOverLineEnds(const EndTargets& targets, std::span<const TEntLine> lines,
                         Candidates& candidates, const HitCounter& hit) {
    int32_t hits = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        PrefetchLineHandOver(targets, lines, i, candidates);
        const TEntLine& l = lines[i];
        if (!HandOverEnds(targets, EndTargets::LineEnd(i, 0), {l.x1, l.y1, l.x2, l.y2},
                          candidates)) {
            continue;
        }
        hit(++hits);
    }
    return hits;
}

int32_t HandOverArcEnds(const EndTargets& targets, std::span<const TEntArc> arcs,
                        Candidates& candidates, const HitCounter& hit) {
    int32_t hits = 0;
    for (size_t k = 0; k < arcs.size(); ++k) {
        const TEntArc& a = arcs[k];
        if (IsClosedArc(a.sa, a.ea)) continue;  // no ends, no targets
        if (!HandOverEnds(targets, targets.ArcEnd(k, 0), ArcEnds(a, false), candidates)) continue;
        hit(++hits);
    }
    return hits;
}

}  // namespace g513
