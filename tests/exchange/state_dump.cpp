// SPDX-License-Identifier: MIT
// Every field of a TJGdata as text; see state_dump.h.
#include "exchange/state_dump.h"

#include <bit>
#include <cstdint>
#include <sstream>

namespace g513::testing {

namespace {

// Builds the dump as one line per Put call: a name, then its values, each led by a space. The
// Value overloads are picked by the static type of the argument, and the struct overloads break an
// entity down into the scalar ones, so every number ends in the same notation wherever it occurs.
class Dump {
  public:
    template <typename... Values>
    Dump& Put(const char* name, const Values&... values) {
        // The comma fold evaluates left to right, so values appear in argument order; two dumps
        // are comparable only because that order is fixed.
        out_ << name;
        (Value(values), ...);
        out_ << '\n';
        return *this;
    }
    std::string str() const { return out_.str(); }

  private:
    std::ostringstream out_;

    // Without this overload a bool would promote to int32_t and print as 0 or 1, looking like a
    // number.
    void Value(bool v) { out_ << ' ' << (v ? "true" : "false"); }
    void Value(int32_t v) { out_ << ' ' << v; }
    // Prints the bit pattern, so 1.0 becomes 3ff0000000000000 and 0.0 differs from -0.0, which a
    // decimal print with limited digits could hide. std::hex sticks to the stream: without the
    // std::dec the next integer 10 would print as a.
    void Value(double v) { out_ << ' ' << std::hex << std::bit_cast<uint64_t>(v) << std::dec; }
    // The quotes keep an empty string visible and show leading or trailing spaces.
    void Value(const std::string& v) { out_ << " \"" << v << '"'; }
    void Value(const TEntAttr& a) {
        for (const int32_t v : {a.IPNo, a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr}) Value(v);
    }
    // Serves free lines, the line inside a dimension and EntSunLine, so all of them show the curve
    // number between attributes and coordinates.
    void Value(const TEntLine& l) {
        Value(l.att);
        Value(l.CrvNo);
        for (const double v : {l.x1, l.y1, l.x2, l.y2}) Value(v);
    }
    void Value(const TEntText& t) {
        Value(t.att);
        for (const int32_t v : {t.no, t.cc, t.cn}) Value(v);
        for (const double v : {t.mw, t.mh, t.md, t.x1, t.y1, t.x2, t.y2}) Value(v);
        Value(t.fo);
        Value(t.st);
    }
    void Value(const TEntSldC& s) {
        Value(s.att);
        Value(s.Color);
        for (const double v : {s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da}) Value(v);
        Value(s.fl);
    }
    void Value(const TEntSldD& s) {
        Value(s.att);
        Value(s.Color);
        for (const double v : {s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, s.ri}) Value(v);
    }
};

}  // namespace

// Puts single values first, then the containers with one line per element, so a missing or extra
// element shows up as a line too few or too many.
std::string DumpState(const TJGdata& jg) {
    Dump d;
    d.Put("flags", jg.w_FlgLGrp, jg.w_FlgLay, jg.w_FlgCol, jg.w_FlgLtp, jg.w_FlgWid, jg.w_FlgMjs,
          jg.w_FlgMbs, jg.w_FlgFont, jg.w_FlgPCol, jg.w_FlgSCol);
    d.Put("state", jg.w_IPNo, jg.w_LGrp, jg.w_Lay, jg.w_Col, jg.w_Ltp, jg.w_Wid, jg.w_Mjs,
          jg.w_MjsW, jg.w_MjsH, jg.w_MjsD, jg.w_MjsC, jg.w_Mbs, jg.w_Font, jg.w_Attr, jg.w_CrvNo,
          jg.w_CrvFl, jg.w_DimFl, jg.w_PtCol, jg.w_SlCol);
    d.Put("header", jg.MojiCode, jg.Jikukaku, jg.ZumenFile, jg.ZumenXsize, jg.ZumenYsize, jg.Zusun,
          jg.AreaX1, jg.AreaY1, jg.AreaX2, jg.AreaY2, jg.WidF, jg.IPointN);
    d.Put("current", jg.CurLGrp, jg.CurLay, jg.CurCol, jg.CurLtp, jg.CurWid, jg.CurMjs, jg.CurMjsW,
          jg.CurMjsH, jg.CurMjsD, jg.CurMjsC, jg.CurFont);
    for (const double v : jg.LGrpScale) d.Put("scale", v);
    for (const TMojisyu& m : jg.Mojisyu) d.Put("style", m.w, m.h, m.d, m.col);
    for (const int32_t v : jg.RGB) d.Put("rgb", v);
    for (const TIndPoint& p : jg.IPoints) d.Put("point", p.flg, p.x, p.y, p.sta);
    for (const int32_t v : jg.LGrpStat) d.Put("group", v);
    for (const std::string& v : jg.LGrpName) d.Put("group name", v);
    for (const int32_t v : jg.LayStat) d.Put("layer", v);
    for (const std::string& v : jg.LayName) d.Put("layer name", v);
    // Keeps the order in which entities of different kinds follow each other, which the tables per
    // kind below cannot show.
    for (const TEntNo& e : jg.EntNo) d.Put("entity", e.yn, e.no);
    for (const TEntLine& l : jg.EntLine) d.Put("line", l);
    d.Put("dimension line", jg.EntSunLine);
    for (const TEntCircle& c : jg.EntCirc) d.Put("circle", c.att, c.cx, c.cy, c.cr);
    for (const TEntArc& a : jg.EntArc)
        d.Put("arc", a.att, a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka);
    for (const TEntText& t : jg.EntText) d.Put("text", t);
    for (const TEntPnt& p : jg.EntPnt) d.Put("point", p.att, p.px, p.py);
    for (const TEntMark& m : jg.EntMark) d.Put("mark", m.att, m.px, m.py, m.bai, m.ang, m.cod);
    // Attributes appear three times here: the dimension's own, its line's and its text's, which
    // may differ.
    for (const TEntDim& m : jg.EntDim) d.Put("dimension", m.att, m.lin, m.txt);
    for (const TEntBlk& b : jg.EntBlk) d.Put("block", b.att, b.px, b.py, b.nam);
    for (const TEntSld2& s : jg.EntSld2) d.Put("solid2", s.att, s.Color, s.x1, s.y1, s.x2, s.y2);
    for (const TEntSld3& s : jg.EntSld3) {
        d.Put("solid3", s.att, s.Color, s.x1, s.y1, s.x2, s.y2, s.x3, s.y3);
    }
    for (const TEntSld4& s : jg.EntSld4) {
        d.Put("solid4", s.att, s.Color, s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4);
    }
    // EntSldC and EntSldE share one struct, as do EntSldO and EntSldG, so only the name on the
    // line tells them apart.
    for (const TEntSldC& s : jg.EntSldC) d.Put("solidC", s);
    for (const TEntSldC& s : jg.EntSldE) d.Put("solidE", s);
    for (const TEntSldD& s : jg.EntSldO) d.Put("solidO", s);
    for (const TEntSldD& s : jg.EntSldG) d.Put("solidG", s);
    return d.str();
}

}  // namespace g513::testing
