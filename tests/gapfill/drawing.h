// Small drawings built in memory for the gap search tests, and a run of one search.
#pragma once

#include <cstdint>
#include <memory>

#include "exchange/jgdata.h"
#include "gapfill/gap_search.h"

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

// One search over a drawing with the bounds, collecting into its own list.
struct SearchRun {
    TJGdata JG;
    CandidateList sl;

    std::unique_ptr<GapSearch> Search(SearchAlgorithm algorithm, double ll1, double ll2) {
        return MakeGapSearch(algorithm, JG, GapBounds{ll1, ll2}, sl);
    }
};

}  // namespace g513::testing
