// SPDX-License-Identifier: MIT
// The lines of the exchange file that add an entity: circles and arcs, texts and dimensions,
// points and marks, blocks and solids. The line segment, the commonest line, is in
// line_rules.h, where the reader's loop inlines it.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "exchange/line_rules.h"
#include "geometry/plane.h"

namespace g513 {

namespace {

// The record's `no` of a text key, or -1 when token 0 is none.
int32_t TextKind(const LineContext& line) {
    // The position in this list is the text kind that the record stores: "ch" gives 0, "cs" 2,
    // "c2" 9. Reordering the keys would renumber the texts, and Dimension relies on "cs" being 2.
    // The loop bound must stay equal to the length of the list.
    static constexpr std::string_view kKeys[] = {"ch", "cv", "cs", "cr", "co",
                                                 "cp", "ct", "ck", "cz", "c2"};
    for (int32_t no = 0; no < 10; ++no) {
        if (line.key == kKeys[no]) return no;
    }
    return -1;
}

void Circle(const LineContext& line) {
    TEntCircle& c = line.NewEntity(line.jg.EntCirc, kCircle);
    c.cx = line.R(1);
    c.cy = line.R(2);
    c.cr = line.R(3);
    line.ResetAll();
}

// Tokens 1 to 3 are the centre and radius, as for a circle. Tokens 4 to 7 go to sa, ea, he and ka
// in that order, which differs from the round solids, where he and ka come first.
void Arc(const LineContext& line) {
    TEntArc& a = line.NewEntity(line.jg.EntArc, kArc);
    a.cx = line.R(1);
    a.cy = line.R(2);
    a.cr = line.R(3);
    a.sa = line.R(4);
    a.ea = line.R(5);
    a.he = line.R(6);
    a.ka = line.R(7);
    line.ResetAll();
}

// The text fields of a text line; a text takes the colour of its style.
void FillText(const LineContext& line, TEntText& tx, int32_t no) {
    // The general attributes must be set first: SetTextStyle then replaces att.Col with the colour
    // of the style, and in the reverse order the running line colour would win.
    line.jg.SetEntAttr(tx.att);
    tx.no = no;
    line.jg.SetTextStyle(tx);
    tx.x1 = line.R(1);
    tx.y1 = line.R(2);
    tx.x2 = line.R(3);
    tx.y2 = line.R(4);
    tx.st = line.t[5];
}

void Text(const LineContext& line, int32_t no) {
    // The size of the table before the append is the index the new text will get, so this must run
    // before emplace_back. With 3 texts stored, the entry names index 3.
    line.jg.SetEntNo(kText, static_cast<int32_t>(line.jg.EntText.size()));
    FillText(line, line.jg.EntText.emplace_back(), no);
    line.ResetAll();
}

void Dimension(const LineContext& line) {
    TEntDim& d = line.NewEntity(line.jg.EntDim, kDim);
    // The line belonging to this dimension is taken from EntSunLine, so it must have been stored
    // there before the text line arrives.
    d.lin = line.jg.EntSunLine;
    // The kind is fixed at 2, the index of "cs", because TryCircleArcOrText comes here for that
    // key only.
    FillText(line, d.txt, 2);
    line.ResetAll();
}

void Block(const LineContext& line) {
    TEntBlk& b = line.NewEntity(line.jg.EntBlk, kBlock);
    b.px = line.R(1);
    b.py = line.R(2);
    b.nam = line.t[3];
    line.ResetAll();
}

// ---- Solids

// Two points of a solid count as one when both coordinates agree this closely.
constexpr double kSamePointSlack = 1e-12;

// Each axis is compared on its own, so this is a square and not a circle around the point. The
// relation does not chain: x values 0, 0.8e-12 and 1.6e-12 agree pairwise with their neighbour,
// but the first and last do not.
bool SameCorner(Point a, Point b) {
    return std::fabs(a.x - b.x) <= kSamePointSlack && std::fabs(a.y - b.y) <= kSamePointSlack;
}

// Points count from 1 because token 0 is the key: point 3 reads tokens 5 and 6.
Point P(const LineContext& line, int i) {
    return Point{line.R(2 * i - 1), line.R(2 * i)};
}

// The SolidN helpers do not reset the line state; TrySolid does that once after whichever of them
// ran.
void Solid2(const LineContext& line, Point a, Point b) {
    TEntSld2& s = line.NewEntity(line.jg.EntSld2, kSolid2);
    s.Color = line.jg.w_SlCol;
    s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y;
}

void Solid3(const LineContext& line, Point a, Point b, Point c) {
    TEntSld3& s = line.NewEntity(line.jg.EntSld3, kSolid3);
    s.Color = line.jg.w_SlCol;
    s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y, s.x3 = c.x, s.y3 = c.y;
}

void Solid4(const LineContext& line, Point a, Point b, Point c, Point d) {
    TEntSld4& s = line.NewEntity(line.jg.EntSld4, kSolid4);
    s.Color = line.jg.w_SlCol;
    s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y;
    s.x3 = c.x, s.y3 = c.y, s.x4 = d.x, s.y4 = d.y;
}

// Repeated corners make a solid of fewer points; the cases are tried in this order.
void SolidOfPoints(const LineContext& line) {
    const Point p1 = P(line, 1), p2 = P(line, 2);
    // The count includes the key, so 5 tokens are two points, 7 are three, and 9 or more are four.
    // TrySolid admits no other counts, which is why point 4 can be read below without a further
    // test.
    if (line.n == 5) return Solid2(line, p1, p2);
    const Point p3 = P(line, 3);
    if (line.n == 7) {
        if (SameCorner(p1, p2)) return Solid2(line, p1, p3);
        if (SameCorner(p2, p3)) return Solid2(line, p1, p2);
        return Solid3(line, p1, p2, p3);
    }
    const Point p4 = P(line, 4);
    // Triple coincidences come before the pairs. With p1, p2 and p3 at (0,0) and p4 at (1,0), the
    // pair test on p3 further down would otherwise store a triangle with two equal corners instead
    // of the segment p1 to p4.
    if (SameCorner(p1, p2) && SameCorner(p1, p3)) return Solid2(line, p1, p4);
    if (SameCorner(p2, p3) && SameCorner(p2, p4)) return Solid2(line, p1, p2);
    // Two coinciding pairs leave a segment. This too must precede the test on p4, which would keep
    // p1, p2 and p3 although p1 equals p2.
    if (SameCorner(p1, p2) && SameCorner(p3, p4)) return Solid2(line, p1, p3);
    if (SameCorner(p4, p1) || SameCorner(p4, p2) || SameCorner(p4, p3)) {
        return Solid3(line, p1, p2, p3);
    }
    if (SameCorner(p3, p1) || SameCorner(p3, p2)) return Solid3(line, p1, p2, p4);
    if (SameCorner(p2, p1)) return Solid3(line, p1, p3, p4);
    // All six pairs have been tested by now, so the four corners are distinct within the slack.
    Solid4(line, p1, p2, p3, p4);
}

// Works for both round record types because they share these fields. The reference points into the
// table, so the caller must fill in token 8 before anything else is appended there.
template <class Record>
Record& RoundSolidCommon(const LineContext& line, std::vector<Record>& table, int32_t kind) {
    Record& s = line.NewEntity(table, kind);
    s.Color = line.jg.w_SlCol;
    s.cx = line.R(1);
    s.cy = line.R(2);
    s.cr = line.R(3);
    s.he = line.R(4);
    s.ka = line.R(5);
    s.sa = line.R(6);
    s.da = line.R(7);
    return s;
}

void RoundSolid(const LineContext& line, std::vector<TEntSldC>& table, int32_t kind) {
    RoundSolidCommon(line, table, kind).fl = line.I(8);
}

void RoundSolidWithInner(const LineContext& line, std::vector<TEntSldD>& table, int32_t kind) {
    RoundSolidCommon(line, table, kind).ri = line.R(8);
}

}  // namespace

// Returns false when the key or the token count does not fit, and then stores nothing. A "ci" line
// of 5 to 7 tokens is neither circle nor arc, and since "ci" is no text key it ends in that false.
bool TryCircleArcOrText(const LineContext& line) {
    if (line.key == "ci" && line.n == 4) {
        Circle(line);
        return true;
    }
    if (line.key == "ci" && line.n >= 8) {
        Arc(line);
        return true;
    }
    const int32_t text_kind = TextKind(line);
    if (text_kind >= 0 && line.n >= 6) {
        // Only a "cs" text read while w_DimFl is set becomes a dimension; otherwise it is a plain
        // text of kind 2.
        if (line.key == "cs" && line.jg.w_DimFl) {
            Dimension(line);
        } else {
            Text(line, text_kind);
        }
        return true;
    }
    return false;
}

bool TryPointOrMark(const LineContext& line) {
    if (line.key == "pt" && line.n == 3) {
        TEntPnt& p = line.NewEntity(line.jg.EntPnt, kPoint);
        // Points and marks take their colour from w_PtCol, not from the running w_Col.
        p.att.Col = line.jg.w_PtCol;
        p.px = line.R(1);
        p.py = line.R(2);
        line.ResetAll();
        return true;
    }
    // Six or more tokens make a mark; a "pt" line of 4 or 5 tokens is refused.
    if (line.key == "pt" && line.n >= 6) {
        TEntMark& m = line.NewEntity(line.jg.EntMark, kMark);
        m.att.Col = line.jg.w_PtCol;
        m.px = line.R(1);
        m.py = line.R(2);
        m.bai = line.R(3);
        m.ang = line.R(4);
        m.cod = line.I(5);
        line.ResetAll();
        return true;
    }
    return false;
}

bool TryBlock(const LineContext& line) {
    if (line.key != "BL" || line.n < 4) return false;
    Block(line);
    return true;
}

bool TrySolid(const LineContext& line) {
    if (line.key == "sl" && (line.n == 5 || line.n == 7 || line.n >= 9)) {
        SolidOfPoints(line);
    } else if ((line.key == "sc" || line.key == "se") && line.n >= 9) {
        // Table and kind are chosen by the same key and must stay paired, since the kind tells
        // which table an index in EntNo refers to.
        RoundSolid(line, line.key == "sc" ? line.jg.EntSldC : line.jg.EntSldE,
                   line.key == "sc" ? kSolidC : kSolidE);
    } else if ((line.key == "so" || line.key == "sg") && line.n >= 9) {
        RoundSolidWithInner(line, line.key == "so" ? line.jg.EntSldO : line.jg.EntSldG,
                            line.key == "so" ? kSolidO : kSolidG);
    } else {
        return false;
    }
    line.ResetAll();
    return true;
}

}  // namespace g513
