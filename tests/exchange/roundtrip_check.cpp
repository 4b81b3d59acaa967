// SPDX-License-Identifier: MIT
// The round-trip check of whole selections: read an exchange file, write every entity back
// with S_EntAllp and no override, save, read the response again, and compare the two sets of
// tables.
//
// The response may differ from the input only where the writing itself changes it:
// - Numbers are written with 15 significant digits, so they are compared at 15 digits.
// - Lines of curves come after all other entities, curve by curve in increasing number, and
//   their curves are numbered afresh in that order; a curve whose lines were all dropped still
//   takes a number. Each curve's lines keep their order.
// - Blocks and index-point numbers (IPNo) are not written.
// - Marker bit 8 ("z4") is not written when bit 16 ("z5") is set.
// - Elements that a writer drops as degenerate are gone: lines, dimension lines and solid
//   corners closer than 1e-10, circles and arcs without radius or flatness, texts that are
//   blank or have no direction, round solids with unknown codes, rings whose inner radius is
//   not below the outer one. A four-point solid with two corners that coincide at 1e-10 goes
//   out as the three-point solid that the writer makes of it.
// - A mark is written with its code and scale normalised (an unknown code becomes -3, a zero
//   scale 1), a blank dimension text as the rounded length of the dimension line.
// - Each kind's command carries only some of the seven attributes; the others read back as
//   whatever the commands before it left, so only the carried ones are compared: layer group
//   and layer and the markers for all; colour, line type and width for lines, circles, arcs
//   and dimension lines; the point colour and width for points and marks; the text style with
//   its sizes and colour, the "cc" code and the font for texts and dimension texts; the colour
//   (with the solid colour value only when the colour is 10) for solids, and the width for
//   two-point and "se" solids.
// - A dimension's markers are written ahead of its three lines, where the reader gives them
//   to the dimension line, so the dimension's own markers come back on its line.
// - The response carries no header lines: it is read into a state with the drawing's own text
//   styles, as the host applies it to the same drawing.
#include "exchange/roundtrip_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "exchange/entity_rules.h"
#include "exchange/jgdata.h"
#include "platform/platform.h"
#include "text/conversions.h"

namespace g513::testing {
namespace {

using namespace entity_rules;

enum class Side { original, readBack };

// A value as the response carries it.
std::string N(double v) {
    return RealToText(v);
}

// The marker bits as the writer sends them.
int32_t SentMarkers(int32_t bits) {
    return (bits & kAttrZ5) ? bits & ~kAttrZ4 : bits;
}

std::string Layer(const TEntAttr& a) {
    std::string s = "L";
    s += std::to_string(a.LGrp);
    s += '/';
    s += std::to_string(a.Lay);
    return s;
}

std::string Pen(const TEntAttr& a) {
    return " c" + std::to_string(a.Col) + " t" + std::to_string(a.Ltp) + " w" +
           std::to_string(a.Wid);
}

std::string Markers(int32_t bits, Side side) {
    return " z" + std::to_string(side == Side::original ? SentMarkers(bits) : bits);
}

std::string Style(const TEntText& t) {
    return " cn" + std::to_string(t.cn) + " cc" + std::to_string(t.cc) + " " + N(t.mw) + "x" +
           N(t.mh) + "x" + N(t.md) + " c" + std::to_string(t.att.Col) + " [" + t.fo + "]";
}

std::string SolidColour(const TEntAttr& a, int32_t colour) {
    return " c" + std::to_string(a.Col) + (a.Col == 10 ? " s" + std::to_string(colour) : "");
}

template <typename... Reals>
std::string Numbers(Reals... values) {
    std::string s;
    ((s += ' ', s += N(values)), ...);
    return s;
}

std::string Solid3(const TEntAttr& a, int32_t colour, double x1, double y1, double x2, double y2,
                   double x3, double y3, Side side) {
    if (Solid3Dropped(x1, y1, x2, y2, x3, y3)) return {};
    return "sl3 " + Layer(a) + SolidColour(a, colour) + Markers(a.Attr, side) +
           Numbers(x1, y1, x2, y2, x3, y3);
}

// One entity as far as the response carries it; empty when the writer drops it. Lines of
// curves are described by Curves().
std::string Describe(const TJGdata& d, const TEntNo& e, Side side) {
    const bool original = side == Side::original;
    switch (e.yn) {
        case kLine: {
            const TEntLine& l = d.EntLine[e.no];
            if (original && SamePt(l.x1, l.y1, l.x2, l.y2)) return {};
            return "line " + Layer(l.att) + Pen(l.att) + Markers(l.att.Attr, side) +
                   Numbers(l.x1, l.y1, l.x2, l.y2);
        }
        case kCircle: {
            const TEntCircle& c = d.EntCirc[e.no];
            if (original && CircleDropped(c.cr)) return {};
            return "circle " + Layer(c.att) + Pen(c.att) + Markers(c.att.Attr, side) +
                   Numbers(c.cx, c.cy, c.cr);
        }
        case kArc: {
            const TEntArc& a = d.EntArc[e.no];
            if (original && ArcDropped(a.cr, a.he)) return {};
            return "arc " + Layer(a.att) + Pen(a.att) + Markers(a.att.Attr, side) +
                   Numbers(a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka);
        }
        case kText: {
            const TEntText& t = d.EntText[e.no];
            if (original && (NullTextVector(t.x2, t.y2) || BlankText(t.st))) return {};
            return "text" + std::to_string(t.no) + " " + Layer(t.att) + Style(t) +
                   Markers(t.att.Attr, side) + Numbers(t.x1, t.y1, t.x2, t.y2) + " [" + t.st + "]";
        }
        case kPoint: {
            const TEntPnt& p = d.EntPnt[e.no];
            return "point " + Layer(p.att) + " c" + std::to_string(p.att.Col) + " w" +
                   std::to_string(p.att.Wid) + Markers(p.att.Attr, side) + Numbers(p.px, p.py);
        }
        case kMark: {
            const TEntMark& m = d.EntMark[e.no];
            const double bai = original ? MarkScale(m.bai) : m.bai;
            const int32_t cod = original ? MarkCode(m.cod) : m.cod;
            return "mark " + Layer(m.att) + " c" + std::to_string(m.att.Col) + " w" +
                   std::to_string(m.att.Wid) + Markers(m.att.Attr, side) +
                   Numbers(m.px, m.py, bai, m.ang) + " " + std::to_string(cod);
        }
        case kDim: {
            const TEntDim& m = d.EntDim[e.no];
            const TEntLine& l = m.lin;
            const TEntText& t = m.txt;
            if (original && DimDropped(l.x1, l.y1, l.x2, l.y2, t.x2, t.y2)) return {};
            const std::string text = original ? DimText(t.st, l.x1, l.y1, l.x2, l.y2) : t.st;
            const int32_t markers = original ? m.att.Attr : l.att.Attr;
            return "dim " + Layer(m.att) + Pen(l.att) + Style(t) + Markers(markers, side) +
                   Numbers(l.x1, l.y1, l.x2, l.y2, t.x1, t.y1, t.x2, t.y2) + " [" + text + "]";
        }
        case kSolid2: {
            const TEntSld2& s = d.EntSld2[e.no];
            if (original && SamePt(s.x1, s.y1, s.x2, s.y2)) return {};
            return "sl2 " + Layer(s.att) + SolidColour(s.att, s.Color) + " w" +
                   std::to_string(s.att.Wid) + Markers(s.att.Attr, side) +
                   Numbers(s.x1, s.y1, s.x2, s.y2);
        }
        case kSolid3: {
            const TEntSld3& s = d.EntSld3[e.no];
            return Solid3(s.att, s.Color, s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, side);
        }
        case kSolid4: {
            const TEntSld4& s = d.EntSld4[e.no];
            const std::array<double, 4> x = {s.x1, s.x2, s.x3, s.x4};
            const std::array<double, 4> y = {s.y1, s.y2, s.y3, s.y4};
            const Solid4Shape shape = ShapeOfSolid4(x, y);
            if (original && shape.corners == 0) return {};
            if (original && shape.corners == 3) {
                const auto [a, b, c] = shape.pick;
                return Solid3(s.att, s.Color, x[a], y[a], x[b], y[b], x[c], y[c], side);
            }
            return "sl4 " + Layer(s.att) + SolidColour(s.att, s.Color) + Markers(s.att.Attr, side) +
                   Numbers(s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4);
        }
        case kSolidC:
        case kSolidE: {
            const bool c = e.yn == kSolidC;
            const TEntSldC& s = c ? d.EntSldC[e.no] : d.EntSldE[e.no];
            if (original &&
                (c ? SolidCDropped(s.cr, s.he, s.fl) : SolidDDropped(s.cr, s.he, s.fl))) {
                return {};
            }
            return std::string(c ? "sc " : "se ") + Layer(s.att) + SolidColour(s.att, s.Color) +
                   (c ? "" : " w" + std::to_string(s.att.Wid)) + Markers(s.att.Attr, side) +
                   Numbers(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da) + " " + std::to_string(s.fl);
        }
        case kSolidO:
        case kSolidG: {
            const bool o = e.yn == kSolidO;
            const TEntSldD& s = o ? d.EntSldO[e.no] : d.EntSldG[e.no];
            if (original && SolidRingDropped(s.cr, s.he, s.ri)) return {};
            return std::string(o ? "so " : "sg ") + Layer(s.att) + SolidColour(s.att, s.Color) +
                   Markers(s.att.Attr, side) +
                   Numbers(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, s.ri);
        }
        default:
            return {};  // blocks are not written
    }
}

bool IsCurveLine(const TJGdata& d, const TEntNo& e) {
    return e.yn == kLine && d.EntLine[e.no].CrvNo > 0;
}

// Every entity but the lines of curves, in entity order.
std::vector<std::string> Elements(const TJGdata& d, Side side) {
    std::vector<std::string> out;
    for (const TEntNo& e : d.EntNo) {
        if (IsCurveLine(d, e)) continue;
        std::string s = Describe(d, e, side);
        if (!s.empty()) out.push_back(std::move(s));
    }
    return out;
}

// The curves in increasing number, each with its lines in entity order.
std::vector<std::vector<std::string>> Curves(const TJGdata& d, Side side) {
    std::map<int32_t, std::vector<std::string>> curves;
    for (const TEntNo& e : d.EntNo) {
        if (!IsCurveLine(d, e)) continue;
        std::string s = Describe(d, e, side);
        if (!s.empty()) curves[d.EntLine[e.no].CrvNo].push_back(std::move(s));
    }
    std::vector<std::vector<std::string>> out;
    for (auto& [number, lines] : curves) out.push_back(std::move(lines));
    return out;
}

// Reports the first entity that differs, which is all a reader of a failure needs.
template <typename T>
void ExpectSameSequence(const std::vector<T>& back, const std::vector<T>& expected,
                        const char* what) {
    const size_t n = std::min(back.size(), expected.size());
    for (size_t i = 0; i < n; ++i) {
        if (back[i] != expected[i]) {
            ADD_FAILURE() << what << " " << i
                          << " differs:\n  read back: " << ::testing::PrintToString(back[i])
                          << "\n  expected:  " << ::testing::PrintToString(expected[i]);
            return;
        }
    }
    EXPECT_EQ(back.size(), expected.size()) << what << " count";
}

void Check(const std::string& input, const std::string& response, std::set<int32_t>& kinds) {
    TJGdata original;
    ASSERT_EQ(original.OpenTempFile(input), platform::ReadResult::ok);
    for (const TEntNo& e : original.EntNo) kinds.insert(e.yn);
    original.S_Init();
    original.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    ASSERT_TRUE(original.SaveTempFile(response));

    TJGdata back;
    back.Mojisyu = original.Mojisyu;
    ASSERT_EQ(back.OpenTempFile(response), platform::ReadResult::ok);

    EXPECT_EQ(back.MojiCode, original.MojiCode);
    EXPECT_EQ(back.Zusun, original.Zusun);
    EXPECT_TRUE(back.EntBlk.empty());
    for (const TEntLine& line : back.EntLine) EXPECT_EQ(line.att.IPNo, 0);
    ExpectSameSequence(Elements(back, Side::readBack), Elements(original, Side::original),
                       "entity");
    ExpectSameSequence(Curves(back, Side::readBack), Curves(original, Side::original), "curve");

    // The lines of curves come last, in increasing curve number.
    bool in_curves = false;
    int32_t last_curve = 0;
    for (const TEntNo& e : back.EntNo) {
        if (IsCurveLine(back, e)) {
            in_curves = true;
            EXPECT_GE(back.EntLine[e.no].CrvNo, last_curve);
            last_curve = back.EntLine[e.no].CrvNo;
        } else {
            EXPECT_FALSE(in_curves) << "an entity after the curves";
        }
    }
}

}  // namespace

std::set<int32_t> CheckRoundTrip(const std::string& input, const std::string& response) {
    SCOPED_TRACE(input);
    std::set<int32_t> kinds;
    Check(input, response, kinds);
    return kinds;
}

}  // namespace g513::testing
