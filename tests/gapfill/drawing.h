// SPDX-License-Identifier: MIT
// Small drawings built in memory for the gap search tests, and a run of one search.
#pragma once

#include <cstdint>
#include <optional>

#include "exchange/jgdata.h"
#include "gapfill/arc_sweep.h"
#include "gapfill/candidates/hand_over.h"
#include "gapfill/search/gap_search.h"

namespace g513::testing {

inline TEntAttr Marked(int32_t attr) {
    TEntAttr att;
    att.Attr = attr;
    return att;
}

inline void AddLine(TJGdata& JG, double x1, double y1, double x2, double y2, int32_t attr = 0) {
    TEntLine l;
    l.att = Marked(attr);
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
    JG.EntLine.push_back(l);
}

inline void AddCircle(TJGdata& JG, double cx, double cy, double cr, int32_t attr = 0) {
    TEntCircle c;
    c.att = Marked(attr);
    c.cx = cx;
    c.cy = cy;
    c.cr = cr;
    JG.EntCirc.push_back(c);
}

inline void AddArc(TJGdata& JG, double cx, double cy, double cr, double sa, double ea,
                   double he = 1, double ka = 0, int32_t attr = 0) {
    TEntArc a;
    a.att = Marked(attr);
    a.cx = cx;
    a.cy = cy;
    a.cr = cr;
    a.sa = sa;
    a.ea = ea;
    a.he = he;
    a.ka = ka;
    JG.EntArc.push_back(a);
}

// One search of every end of a drawing with the bounds, whose targets are then handed over one
// line or arc at a time into a list of its own, as the pass hands them over.
struct SearchRun {
    TJGdata JG;
    CandidateList sl;
    std::optional<EndTargets> targets;
    std::optional<Candidates> candidates;

    // A fresh drawing and list, for the next case of a table.
    void Reset() {
        candidates.reset();
        targets.reset();
        sl.clear();
        JG = TJGdata();
    }
    void Search(SearchAlgorithm algorithm, double ll1, double ll2) {
        const ElementTables tables{JG.EntLine, JG.EntCirc, JG.EntArc};
        targets.emplace(MakeGapSearch(algorithm, tables, GapBounds{ll1, ll2})->SearchEveryEnd());
        candidates.emplace(algorithm, sl);
    }
    // The segments of the ends of line `index` only; true when either has one.
    bool HandOverLine(int32_t index) {
        const TEntLine& l = JG.EntLine[index];
        return HandOverEnds(*targets, EndTargets::LineEnd(index, 0), {l.x1, l.y1, l.x2, l.y2},
                            *candidates);
    }
    // The segments of the ends of arc `index` only; a closed arc has none.
    bool HandOverArc(int32_t index) {
        const TEntArc& a = JG.EntArc[index];
        if (IsClosedArc(a.sa, a.ea)) return false;
        return HandOverEnds(*targets, targets->ArcEnd(index, 0), ArcEnds(a, false), *candidates);
    }
    // Searches every end, then hands over those of one line, or of one arc.
    bool FindLineEndGaps(SearchAlgorithm algorithm, double ll1, double ll2, int32_t index) {
        Search(algorithm, ll1, ll2);
        return HandOverLine(index);
    }
    bool FindArcEndGaps(SearchAlgorithm algorithm, double ll1, double ll2, int32_t index) {
        Search(algorithm, ll1, ll2);
        return HandOverArc(index);
    }
};

}  // namespace g513::testing
