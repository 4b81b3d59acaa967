// SPDX-License-Identifier: MIT
// Bulk re-emission: writes every stored entity back as response lines in entity order, with
// the attribute commands it needs and optional overrides; S_EntAllp also writes the lines of
// curves as "pl" ... "#" groups after all other entities. Escape throws the response away.
#include <utility>

#include "exchange/curve_lines.h"
#include "exchange/jgdata.h"
#include "text/text.h"

namespace g513 {

namespace {

// The user can stop a re-emission; the key is polled once per this many entities.
constexpr int32_t kEscapePollInterval = 100;

// A layer group or layer override counts only when it names one of the 16.
int32_t LayerOr(int32_t override_value, int32_t own) {
    // The range test alone decides, so any value outside 0 to 15 keeps the entity's own: override
    // 3 on layer 7 gives 3, while -1 or 16 gives 7. Zero is a real override.
    return override_value >= 0 && override_value <= 15 ? override_value : own;
}

constexpr int32_t kKeep = TJGdata::ReemitOverrides::kKeep;

// Any other override replaces the entity's own value unless it is kKeep.
int32_t ValueOr(int32_t override_value, int32_t own) {
    // There is no range check here as there is in LayerOr: zero and negative numbers other than
    // kKeep go through as overrides.
    return override_value == kKeep ? own : override_value;
}

// Writes an entity's marker commands and then the entity. Markers belong to the next element
// that the reader meets, so when the command drops the entity as degenerate its markers are
// taken back; otherwise they would land on whatever element is written next.
template <typename WriteEntity>
void WithMarkers(TJGdata& d, int32_t bits, WriteEntity&& write) {
    // The callback may only append to t_Mem, since a size that has not changed is read as "nothing
    // written". With 100 before and 104 after the markers, a dropped element leaves 104 and the
    // buffer is cut back to 100; an entity without marker output has equal sizes, and the cut
    // changes nothing.
    const size_t before = d.t_Mem.size();
    d.S_Attr(bits);
    const size_t after = d.t_Mem.size();
    std::forward<WriteEntity>(write)();
    if (d.t_Mem.size() == after) d.t_Mem.resize(before);
}

// The record at `no` of `table`, or null when `no` is outside it.
template <typename Record>
const Record* At(const std::vector<Record>& table, int32_t no) {
    // The sign is tested before the cast, because a negative number cast to size_t would become a
    // huge index. The pointer refers into the vector, so it holds only while the table is not
    // resized.
    return no >= 0 && static_cast<size_t>(no) < table.size() ? &table[no] : nullptr;
}

}  // namespace

void TJGdata::S_EntLayer(const TEntAttr& att, const ReemitOverrides& a) {
    S_LGrp(LayerOr(a.layer_group, att.LGrp));
    S_Lay(LayerOr(a.layer, att.Lay));
}

void TJGdata::S_EntPen(const TEntAttr& att, const ReemitOverrides& a) {
    S_Col(ValueOr(a.colour, att.Col), 0);
    S_Ltp(ValueOr(a.line_type, att.Ltp), 0);
    S_Wid(ValueOr(a.width, att.Wid));
}

// A colour override switches the text to style 0 but keeps its own sizes. When a style line is
// read, only style 0 takes sizes and a colour from the line itself (TextStyle), so a numbered
// style could not carry the new colour.
void TJGdata::S_EntTextStyle(const TEntText& t, const ReemitOverrides& a) {
    if (a.text_colour == kKeep) {
        S_Mjs(t.cn, t.mw, t.mh, t.md, t.att.Col, 0);
    } else {
        S_Mjs(0, t.mw, t.mh, t.md, a.text_colour, 0);
    }
    S_Mbs(ValueOr(a.text_code, t.cc));
    S_Font(t.fo);
}

// Colour number 10 means that the real colour is a separate value. A solid with Col 10 and Color
// 255 is written with S_SCol(255), one with Col 3 with S_Col(3, 0). An override of 10 takes
// solid_colour for every solid, and an override of 4 ignores the stored Color even when Col is 10.
void TJGdata::S_EntSolidColour(const TEntAttr& att, int32_t colour, const ReemitOverrides& a) {
    if (a.colour == kKeep) {
        if (att.Col == 10) {
            S_SCol(colour);
        } else {
            S_Col(att.Col, 0);
        }
    } else if (a.colour == 10) {
        S_SCol(a.solid_colour);
    } else {
        S_Col(a.colour, 0);
    }
}

void TJGdata::S_EntLine(int32_t no, const ReemitOverrides& a) {
    const TEntLine* e = At(EntLine, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_EntPen(e->att, a);
    WithMarkers(*this, e->att.Attr, [&] { S_Line(e->x1, e->y1, e->x2, e->y2); });
}

// Writes one line as part of a curve group. `c` is the number of the group now open, 0 for none,
// and is carried from call to call by the caller; `p` is the entity position whose successor
// decides whether the group stays open.
void TJGdata::S_EntLineP(int32_t no, int32_t p, int32_t& c, const ReemitOverrides& a) {
    const TEntLine* e = At(EntLine, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_EntPen(e->att, a);
    // The group opens after the layer and pen commands because the reader ends a curve at such a
    // setting line. Marker lines do not end one, so they may follow inside the group.
    if (e->CrvNo > 0 && e->CrvNo != c) {
        S_PLineStart();
        c = e->CrvNo;
    }
    WithMarkers(*this, e->att.Attr, [&] { S_Line(e->x1, e->y1, e->x2, e->y2); });
    // The group stays open while the next entity is a line of the same curve.
    if (c > 0 && p < EntN() - 1) {
        const TEntLine* next = LineAtPosition(EntNo, EntLine, p + 1);
        if (next && next->CrvNo == c) return;
    }
    if (c > 0) S_PLineEnd();
    c = 0;
}

void TJGdata::S_EntCirc(int32_t no, const ReemitOverrides& a) {
    const TEntCircle* e = At(EntCirc, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_EntPen(e->att, a);
    WithMarkers(*this, e->att.Attr, [&] { S_Circle(e->cx, e->cy, e->cr); });
}

void TJGdata::S_EntArc(int32_t no, const ReemitOverrides& a) {
    const TEntArc* e = At(EntArc, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_EntPen(e->att, a);
    WithMarkers(*this, e->att.Attr,
                [&] { S_Arc(e->cx, e->cy, e->cr, e->sa, e->ea, e->he, e->ka); });
}

void TJGdata::S_EntText(int32_t no, const ReemitOverrides& a) {
    const TEntText* e = At(EntText, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_EntTextStyle(*e, a);
    WithMarkers(*this, e->att.Attr, [&] { S_Text(e->no, e->x1, e->y1, e->x2, e->y2, e->st); });
}

void TJGdata::S_EntPnt(int32_t no, const ReemitOverrides& a) {
    const TEntPnt* e = At(EntPnt, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    // Points and marks use the point colour command, since the reader keeps that colour apart from
    // the line colour ("pn" against "lc"). The one colour override still applies to both.
    S_PCol(ValueOr(a.colour, e->att.Col), 0);
    S_Wid(ValueOr(a.width, e->att.Wid));
    WithMarkers(*this, e->att.Attr, [&] { S_Ten(e->px, e->py); });
}

void TJGdata::S_EntMark(int32_t no, const ReemitOverrides& a) {
    const TEntMark* e = At(EntMark, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_PCol(ValueOr(a.colour, e->att.Col), 0);
    S_Wid(ValueOr(a.width, e->att.Wid));
    WithMarkers(*this, e->att.Attr, [&] { S_Mark(e->px, e->py, e->bai, e->ang, e->cod); });
}

// A dimension draws on three attribute sets: layer and markers come from its own, the pen from its
// line's and the text colour from its text's. The layers and markers stored in the two parts are
// not used.
void TJGdata::S_EntDim(int32_t no, const ReemitOverrides& a) {
    const TEntDim* e = At(EntDim, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_EntPen(e->lin.att, a);
    S_EntTextStyle(e->txt, a);
    WithMarkers(*this, e->att.Attr, [&] {
        S_Dim(e->lin.x1, e->lin.y1, e->lin.x2, e->lin.y2, e->txt.x1, e->txt.y1, e->txt.x2,
              e->txt.y2, e->txt.st);
    });
}

void TJGdata::S_EntSld2(int32_t no, const ReemitOverrides& a) {
    const TEntSld2* e = At(EntSld2, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_EntSolidColour(e->att, e->Color, a);
    S_Wid(ValueOr(a.width, e->att.Wid));
    WithMarkers(*this, e->att.Attr, [&] { S_Solid2(e->x1, e->y1, e->x2, e->y2); });
}

void TJGdata::S_EntSld3(int32_t no, const ReemitOverrides& a) {
    const TEntSld3* e = At(EntSld3, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_EntSolidColour(e->att, e->Color, a);
    WithMarkers(*this, e->att.Attr, [&] { S_Solid3(e->x1, e->y1, e->x2, e->y2, e->x3, e->y3); });
}

void TJGdata::S_EntSld4(int32_t no, const ReemitOverrides& a) {
    const TEntSld4* e = At(EntSld4, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_EntSolidColour(e->att, e->Color, a);
    WithMarkers(*this, e->att.Attr,
                [&] { S_Solid4(e->x1, e->y1, e->x2, e->y2, e->x3, e->y3, e->x4, e->y4); });
}

void TJGdata::S_EntSldC(int32_t no, const ReemitOverrides& a) {
    const TEntSldC* e = At(EntSldC, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_EntSolidColour(e->att, e->Color, a);
    WithMarkers(*this, e->att.Attr,
                [&] { S_SolidC(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->fl); });
}

void TJGdata::S_EntSldE(int32_t no, const ReemitOverrides& a) {
    // The letters do not match here: this kind shares the record type of EntSldC but is written by
    // S_SolidD.
    const TEntSldC* e = At(EntSldE, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_EntSolidColour(e->att, e->Color, a);
    S_Wid(ValueOr(a.width, e->att.Wid));
    WithMarkers(*this, e->att.Attr,
                [&] { S_SolidD(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->fl); });
}

void TJGdata::S_EntSldO(int32_t no, const ReemitOverrides& a) {
    // This kind and the next share TEntSldD, which ends in the real value `ri` where TEntSldC has
    // the integer `fl`.
    const TEntSldD* e = At(EntSldO, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_EntSolidColour(e->att, e->Color, a);
    WithMarkers(*this, e->att.Attr,
                [&] { S_SolidO(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->ri); });
}

void TJGdata::S_EntSldG(int32_t no, const ReemitOverrides& a) {
    const TEntSldD* e = At(EntSldG, no);
    if (!e) return;
    S_EntLayer(e->att, a);
    S_EntSolidColour(e->att, e->Color, a);
    WithMarkers(*this, e->att.Attr,
                [&] { S_SolidG(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->ri); });
}

void TJGdata::S_EntOne(const TEntNo& entry, const ReemitOverrides& a) {
    // entry.no counts within the table of its own kind, so the kind must be resolved first. Each
    // callee checks the index and writes nothing when it is out of range. A line sent through here
    // is written without its curve group.
    switch (entry.yn) {
        case kLine:
            S_EntLine(entry.no, a);
            break;
        case kCircle:
            S_EntCirc(entry.no, a);
            break;
        case kArc:
            S_EntArc(entry.no, a);
            break;
        case kText:
            S_EntText(entry.no, a);
            break;
        case kPoint:
            S_EntPnt(entry.no, a);
            break;
        case kMark:
            S_EntMark(entry.no, a);
            break;
        case kDim:
            S_EntDim(entry.no, a);
            break;
        case kSolid2:
            S_EntSld2(entry.no, a);
            break;
        case kSolid3:
            S_EntSld3(entry.no, a);
            break;
        case kSolid4:
            S_EntSld4(entry.no, a);
            break;
        case kSolidC:
            S_EntSldC(entry.no, a);
            break;
        case kSolidE:
            S_EntSldE(entry.no, a);
            break;
        case kSolidO:
            S_EntSldO(entry.no, a);
            break;
        case kSolidG:
            S_EntSldG(entry.no, a);
            break;
        default:
            break;  // blocks are not written, unknown kinds write nothing
    }
}

void TJGdata::S_EntAll(int32_t layer_group, int32_t layer, int32_t colour, int32_t line_type,
                       int32_t width, int32_t text_colour, int32_t text_code,
                       int32_t solid_colour) {
    // The braces fill ReemitOverrides by position. All eight parameters are int32_t, so reordering
    // them or the fields would compile and silently swap overrides.
    S_EntAll({layer_group, layer, colour, line_type, width, text_colour, text_code, solid_colour});
}

void TJGdata::S_EntAllp(int32_t layer_group, int32_t layer, int32_t colour, int32_t line_type,
                        int32_t width, int32_t text_colour, int32_t text_code,
                        int32_t solid_colour) {
    S_EntAllp({layer_group, layer, colour, line_type, width, text_colour, text_code, solid_colour});
}

void TJGdata::S_EntAll(const ReemitOverrides& a) {
    if (Zusun) SendMem("bz");
    for (int32_t i = 0; i < EntN(); ++i) {
        // The key is polled at entities 0, 100, 200 and so on, so a stop can come before anything
        // is written.
        if (i % kEscapePollInterval == 0 && EscapePressed()) {
            StopExchange();
            break;
        }
        S_EntOne(EntNo[i], a);
    }
    // Ends on the layer group and layer that the reader took from the first "lg" and "ly" lines,
    // whatever the entities switched to. This also runs after a stop.
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
}

void TJGdata::S_EntAllp(const ReemitOverrides& a) {
    if (Zusun) SendMem("bz");
    bool stopped = false;
    int32_t curve = 0;
    for (int32_t i = 0; i < EntN(); ++i) {
        if (i % kEscapePollInterval == 0 && EscapePressed()) {
            stopped = true;
            break;
        }
        const TEntNo& entry = EntNo[i];
        if (entry.yn != kLine) {
            // Lines of a curve are left for the second pass. Those handled here have no curve
            // number and `curve` is still 0, so S_EntLineP neither opens nor closes a group for
            // them.
            S_EntOne(entry, a);
        } else if (const TEntLine* line = At(EntLine, entry.no); line && line->CrvNo <= 0) {
            S_EntLineP(entry.no, i, curve, a);
        }
    }
    // The curves follow, each polled once for Escape before it is written. Curve numbers that
    // no line carries would write nothing, so they are not visited.
    if (!stopped) {
        int32_t current = 0;
        for (const CurveLineStep& step : CurveLineSteps(EntNo, EntLine)) {
            // A change of curve number marks the start of the next curve, so Escape is seen
            // between curves and never inside an open group.
            if (step.crv != current) {
                if (EscapePressed()) {
                    stopped = true;
                    break;
                }
                current = step.crv;
                curve = 0;
            }
            // `pos` picks the line to write, while `look` is the position from which S_EntLineP
            // checks for a following line of the same curve; the two are passed separately and
            // must not be swapped.
            S_EntLineP(EntNo[step.pos].no, step.look, curve, a);
        }
    }
    // Either loop may have been left by Escape; the flag brings both to this one call, ahead of
    // the closing layer commands as in S_EntAll.
    if (stopped) StopExchange();
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
}

}  // namespace g513
