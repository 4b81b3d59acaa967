// SPDX-License-Identifier: MIT
// The entity builder: attribute setters that change the current attributes without writing a
// line, and adders that append an element to the entity tables exactly as if it had been read.
#include <array>
#include <utility>

#include "exchange/entity_rules.h"
#include "exchange/jgdata.h"
#include "text/text.h"

namespace g513 {

namespace {

using namespace entity_rules;

// Appends a record of `kind` to `table`, names it in EntNo and gives it the current
// attributes, the way the reader does for an element it reads.
template <typename Record>
Record& AddRecord(TJGdata& d, std::vector<Record>& table, EntKind kind) {
    // The index is read before emplace_back, so it names the slot the new record is about to take;
    // after the append it would point one past it. The returned reference points into the vector
    // and holds only until that table grows again, so the adders fill the record at once.
    d.SetEntNo(kind, static_cast<int32_t>(table.size()));
    Record& record = table.emplace_back();
    d.SetEntAttr(record.att);
    return record;
}

// The attribute record of the entity that `entry` names; null for an entry that names none.
TEntAttr* AttrOf(TJGdata& d, const TEntNo& entry) {
    // Works on whichever table the switch below selects. An index outside that table gives null
    // rather than a stray reference, and callers test for it.
    const auto pick = [&](auto& table) -> TEntAttr* {
        if (entry.no < 0 || static_cast<size_t>(entry.no) >= table.size()) return nullptr;
        return &table[entry.no].att;
    };
    switch (entry.yn) {
        case kLine:
            return pick(d.EntLine);
        case kCircle:
            return pick(d.EntCirc);
        case kArc:
            return pick(d.EntArc);
        case kText:
            return pick(d.EntText);
        case kPoint:
            return pick(d.EntPnt);
        case kMark:
            return pick(d.EntMark);
        case kDim:
            return pick(d.EntDim);
        case kBlock:
            return pick(d.EntBlk);
        case kSolid2:
            return pick(d.EntSld2);
        case kSolid3:
            return pick(d.EntSld3);
        case kSolid4:
            return pick(d.EntSld4);
        case kSolidC:
            return pick(d.EntSldC);
        case kSolidE:
            return pick(d.EntSldE);
        case kSolidO:
            return pick(d.EntSldO);
        case kSolidG:
            return pick(d.EntSldG);
        default:
            return nullptr;
    }
}

// Runs a plain adder and gives the element it added, if any, the attributes `at`. The element
// is found through EntNo rather than through the adder's own table, so that a four-point solid
// stored as a three-point one gets `at` as well.
template <typename Adder>
void AddWithAttr(TJGdata& d, const TEntAttr& at, Adder&& add) {
    // The count tells whether the adder kept its element. When it dropped it, such as a line whose
    // ends coincide, the last entry of EntNo still names an earlier element, and copying `at`
    // there would overwrite the wrong attributes.
    const int32_t before = d.EntN();
    std::forward<Adder>(add)();
    if (d.EntN() == before) return;
    if (TEntAttr* attr = AttrOf(d, d.EntNo.back())) TJGdata::CopyEntAttr(*attr, at);
}

// A width outside 0 to 30000 falls back to 0 and is not pulled to the nearest limit: 30000 stays,
// 30001 becomes 0.
int32_t ClampedWidth(int32_t wid) {
    return wid < 0 || wid > 30000 ? 0 : wid;
}
// Like the width, an excess value falls to 0: 256 gives 0, not 255.
int32_t ClampedComponent(int32_t c) {
    return c < 0 || c > 255 ? 0 : c;
}

}  // namespace

// Looks the number up by a linear search. A number that the table lacks, such as 10 or 100, gives
// 0.
int32_t TJGdata::ColToRGB(int32_t n) {
    struct Entry {
        int32_t n, r, g, b;
    };
    // Holds the numbers 1 to 9 and 101 to 116, 25 entries in all. The array size must follow when
    // an entry is added.
    static constexpr std::array<Entry, 25> kColours = {{
        {1, 0, 192, 192},     {2, 0, 0, 0},       {3, 0, 192, 0},      {4, 192, 192, 0},
        {5, 192, 0, 192},     {6, 0, 0, 255},     {7, 0, 128, 128},    {8, 255, 0, 128},
        {9, 255, 128, 255},   {101, 0, 0, 0},     {102, 255, 0, 0},    {103, 0, 255, 0},
        {104, 0, 0, 255},     {105, 255, 255, 0}, {106, 255, 0, 255},  {107, 0, 255, 255},
        {108, 0, 0, 0},       {109, 192, 0, 128}, {110, 192, 128, 64}, {111, 255, 128, 0},
        {112, 128, 192, 128}, {113, 0, 128, 255}, {114, 128, 64, 255}, {115, 192, 192, 192},
        {116, 128, 128, 128},
    }};
    for (const Entry& e : kColours) {
        if (e.n == n) return MakeRGB(e.r, e.g, e.b);
    }
    return 0;
}

// ---- Attribute setters

void TJGdata::A_LGrp(int32_t lgrp) {
    w_LGrp = lgrp;
}

void TJGdata::A_Lay(int32_t lay) {
    w_Lay = lay;
}

// Mode 1 sends the number through MapCol first. Both w_Col and aCol are then set from the mapped
// number, so the two agree. A_Mjs and A_PCol write aCol too, so it follows whichever of these
// setters ran last.
void TJGdata::A_Col(int32_t col, int32_t mode) {
    if (mode == 1) col = MapCol(col);
    w_Col = col;
    aCol = ColToRGB(col);
}

// Mode 1 maps the number through MapLtp before it is stored; with another mode it is stored as
// given.
void TJGdata::A_Ltp(int32_t ltp, int32_t mode) {
    if (mode == 1) ltp = MapLtp(ltp);
    w_Ltp = ltp;
}

// A width of -1 stands for CurWid, which passes the same range check as an explicit width. Other
// negative widths, such as -2, become 0.
void TJGdata::A_Wid(int32_t wid) {
    w_Wid = ClampedWidth(wid == -1 ? CurWid : wid);
}

// The style is normalised before anything is stored, and aCol is derived from the same `col` that
// goes into w_MjsC, so the text colour and its RGB value stay in step.
void TJGdata::A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
    NormalizeTextStyle(mjs, mw, mh, md, col, mode);
    w_MjsW = mw;
    w_MjsH = mh;
    w_MjsD = md;
    w_MjsC = col;
    w_Mjs = mjs;
    aCol = ColToRGB(col);
}

// Values outside 0 to 8 become 0.
void TJGdata::A_Mbs(int32_t mbs) {
    w_Mbs = mbs < 0 || mbs > 8 ? 0 : mbs;
}

// Both an empty name and "<>" select the current font, CurFont.
void TJGdata::A_Font(std::string_view fnt) {
    w_Font = fnt.empty() || fnt == "<>" ? CurFont : std::string(fnt);
}

// Points and marks have their own colour, w_PtCol, which A_Ten and A_Mark read; setting it leaves
// w_Col alone. Only aCol is shared with A_Col.
void TJGdata::A_PCol(int32_t col, int32_t mode) {
    if (mode == 1) col = MapCol(col);
    w_PtCol = col;
    aCol = ColToRGB(col);
}

// The colour is a packed 24-bit value. Anything outside 0 to 0xFFFFFF becomes 0, so 0x1000000 does
// not wrap or saturate.
void TJGdata::A_SCol(int32_t col) {
    if (col < 0 || col > 0xFFFFFF) col = 0;
    w_SlCol = col;
    aSCol = col;
}

// Each component is checked by itself, so one bad value does not spoil the others: (300, 20, 30)
// is packed as (0, 20, 30).
void TJGdata::A_SColRGB(int32_t r, int32_t g, int32_t b) {
    const int32_t v = MakeRGB(ClampedComponent(r), ClampedComponent(g), ClampedComponent(b));
    w_SlCol = v;
    aSCol = v;
}

// Replaces the whole attribute instead of adding to it, and drops bits other than the five named.
// kAttrZ4 and kAttrZ5 exclude each other and kAttrZ5 wins: given both, only kAttrZ5 is kept.
void TJGdata::A_Attr(int32_t att) {
    int32_t bits = att & (kAttrZ1 | kAttrZ2 | kAttrZ3 | kAttrZ5);
    if ((att & kAttrZ4) && !(att & kAttrZ5)) bits |= kAttrZ4;
    w_Attr = bits;
}

// ---- Adders

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
    // A dropped element leaves both its table and EntNo untouched, which is what AddWithAttr
    // relies on to notice it. The other adders also test before they call AddRecord.
    if (SamePt(ax1, ay1, ax2, ay2)) return;
    TEntLine& r = AddRecord(*this, EntLine, kLine);
    r.x1 = ax1;
    r.y1 = ay1;
    r.x2 = ax2;
    r.y2 = ay2;
}

void TJGdata::A_Ten(double ax, double ay) {
    TEntPnt& r = AddRecord(*this, EntPnt, kPoint);
    // Must follow AddRecord, which has just filled the record with the current attributes; the
    // point colour then replaces the general one.
    r.att.Col = w_PtCol;
    r.px = ax;
    r.py = ay;
}

// Scale and code pass through MarkScale and MarkCode, the same functions S_Mark uses, so the
// stored mark carries the values that the command would write.
void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int32_t acod) {
    TEntMark& r = AddRecord(*this, EntMark, kMark);
    r.att.Col = w_PtCol;
    r.px = ax;
    r.py = ay;
    r.bai = MarkScale(abai);
    r.ang = aang;
    r.cod = MarkCode(acod);
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
    if (CircleDropped(ar)) return;
    TEntCircle& r = AddRecord(*this, EntCirc, kCircle);
    r.cx = ax;
    r.cy = ay;
    r.cr = ar;
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
    if (CircleDropped(ar)) return;
    TEntArc& r = AddRecord(*this, EntArc, kArc);
    r.cx = ax;
    r.cy = ay;
    r.cr = ar;
    r.sa = asa;
    r.ea = aea;
    // A ratio too close to zero, of either sign, is stored as 1, which makes the arc round instead
    // of collapsing it to a line. Other ratios, negative ones included, are kept as given.
    r.he = std::fabs(ah) <= kNoLength ? 1 : ah;
    r.ka = aka;
}

// The pair ax2, ay2 is a direction, not an end point: it is tested for zero length without
// reference to ax1, ay1. A null direction or a blank text adds nothing, and a kind outside 0 to 9
// becomes 0, the plain text.
void TJGdata::A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2,
                     std::string_view am) {
    if (NullTextVector(ax2, ay2) || BlankText(am)) return;
    TEntText& r = AddRecord(*this, EntText, kText);
    r.no = ano < 0 || ano > 9 ? 0 : ano;
    SetTextStyle(r);
    r.x1 = ax1;
    r.y1 = ay1;
    r.x2 = ax2;
    r.y2 = ay2;
    r.st = am;
}

// One dimension holds three attribute records: its own, its line's and its text's. AddRecord fills
// only the first, so the other two are set here. The line and text live inside the record and get
// no entries of their own in EntNo.
void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, std::string_view m) {
    if (DimDropped(lx1, ly1, lx2, ly2, tx2, ty2)) return;
    TEntDim& r = AddRecord(*this, EntDim, kDim);
    SetEntAttr(r.lin.att);
    // Zero keeps the line out of any curve, since curve numbers start at 1.
    r.lin.CrvNo = 0;
    r.lin.x1 = lx1;
    r.lin.y1 = ly1;
    r.lin.x2 = lx2;
    r.lin.y2 = ly2;
    SetEntAttr(r.txt.att);
    // Kind 2 corresponds to the key "cs", which S_Dim writes for the text of a dimension.
    r.txt.no = 2;
    SetTextStyle(r.txt);
    r.txt.x1 = tx1;
    r.txt.y1 = ty1;
    r.txt.x2 = tx2;
    r.txt.y2 = ty2;
    r.txt.st = DimText(m, lx1, ly1, lx2, ly2);
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
    if (SamePt(ax1, ay1, ax2, ay2)) return;
    TEntSld2& r = AddRecord(*this, EntSld2, kSolid2);
    // The fill colour sits outside the attribute record, so the overload that takes a TEntAttr
    // replaces `att` and leaves this colour as A_SCol or A_SColRGB set it.
    r.Color = w_SlCol;
    r.x1 = ax1;
    r.y1 = ay1;
    r.x2 = ax2;
    r.y2 = ay2;
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
    if (Solid3Dropped(ax1, ay1, ax2, ay2, ax3, ay3)) return;
    TEntSld3& r = AddRecord(*this, EntSld3, kSolid3);
    r.Color = w_SlCol;
    r.x1 = ax1;
    r.y1 = ay1;
    r.x2 = ax2;
    r.y2 = ay2;
    r.x3 = ax3;
    r.y3 = ay3;
}

// ShapeOfSolid4 decides what is stored. With three corners, `pick` holds the indices of those to
// keep, so 0, 1, 3 would pass on the first, second and fourth points, and A_Solid3 applies its own
// drop test to them. With four, the points are stored in the order given. Any other count adds
// nothing.
void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
    const std::array<double, 4> x = {ax1, ax2, ax3, ax4};
    const std::array<double, 4> y = {ay1, ay2, ay3, ay4};
    const Solid4Shape shape = ShapeOfSolid4(x, y);
    if (shape.corners == 3) {
        const auto [a, b, c] = shape.pick;
        A_Solid3(x[a], y[a], x[b], y[b], x[c], y[c]);
    } else if (shape.corners == 4) {
        TEntSld4& r = AddRecord(*this, EntSld4, kSolid4);
        r.Color = w_SlCol;
        r.x1 = ax1;
        r.y1 = ay1;
        r.x2 = ax2;
        r.y2 = ay2;
        r.x3 = ax3;
        r.y3 = ay3;
        r.x4 = ax4;
        r.y4 = ay4;
    }
}

namespace {

// Sets the fields that the TEntSldC and TEntSldD records have in common. The caller sets the
// remaining one, `fl` or `ri`, afterwards.
template <typename Record>
void FillRound(Record& r, int32_t colour, double ax, double ay, double ar, double ah, double aka,
               double asa, double ada) {
    r.Color = colour;
    r.cx = ax;
    r.cy = ay;
    r.cr = ar;
    r.he = ah;
    r.ka = aka;
    r.sa = asa;
    r.da = ada;
}

}  // namespace

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
    if (SolidCDropped(ar, ah, acod)) return;
    TEntSldC& r = AddRecord(*this, EntSldC, kSolidC);
    FillRound(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    r.fl = acod;
}

// Goes to the table EntSldE under kSolidE although the method ends in D, in line with the key "se"
// of S_SolidD. The record type is the one A_SolidC uses, so the kind in EntNo is what tells the
// two apart.
void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
    if (SolidDDropped(ar, ah, acod)) return;
    TEntSldC& r = AddRecord(*this, EntSldE, kSolidE);
    FillRound(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    r.fl = acod;
}

// Ring solids store the extra radius `ari` in `ri` where A_SolidC stores a code, and the drop test
// looks at it together with the radius and the ratio.
void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
    if (SolidRingDropped(ar, ah, ari)) return;
    TEntSldD& r = AddRecord(*this, EntSldO, kSolidO);
    FillRound(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    r.ri = ari;
}

// Same record type and drop test as A_SolidO; only the table and the kind differ.
void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
    if (SolidRingDropped(ar, ah, ari)) return;
    TEntSldD& r = AddRecord(*this, EntSldG, kSolidG);
    FillRound(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    r.ri = ari;
}

// ---- Adders with an explicit attribute record

void TJGdata::A_Line(TEntAttr at, double ax1, double ay1, double ax2, double ay2) {
    // The inner call has no attribute argument, so it picks the plain overload and does not
    // recurse. `at` is taken by value, so a caller may pass the attributes of an element already
    // in a table even though the append can move that table's storage.
    AddWithAttr(*this, at, [&] { A_Line(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Ten(TEntAttr at, double ax, double ay) {
    AddWithAttr(*this, at, [&] { A_Ten(ax, ay); });
}

void TJGdata::A_Mark(TEntAttr at, double ax, double ay, double abai, double aang, int32_t acod) {
    AddWithAttr(*this, at, [&] { A_Mark(ax, ay, abai, aang, acod); });
}

void TJGdata::A_Circle(TEntAttr at, double ax, double ay, double ar) {
    AddWithAttr(*this, at, [&] { A_Circle(ax, ay, ar); });
}

void TJGdata::A_Arc(TEntAttr at, double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
    AddWithAttr(*this, at, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); });
}

void TJGdata::A_Text(TEntAttr at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
                     std::string_view am) {
    AddWithAttr(*this, at, [&] { A_Text(ano, ax1, ay1, ax2, ay2, am); });
}

// AddWithAttr would reach only the element's own attributes, so the copy is written out here for
// the line and the text as well. EntDim.back() is the new element once the count has grown,
// because the plain A_Dim appends to no other table.
void TJGdata::A_Dim(TEntAttr at, double lx1, double ly1, double lx2, double ly2, double tx1,
                    double ty1, double tx2, double ty2, std::string_view m) {
    const int32_t before = EntN();
    A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m);
    if (EntN() == before) return;
    TEntDim& r = EntDim.back();
    CopyEntAttr(r.att, at);
    CopyEntAttr(r.lin.att, at);
    CopyEntAttr(r.txt.att, at);
    // A numbered text style carries its own colour, whatever the element's colour is.
    if (r.txt.cn >= 1 && r.txt.cn <= 10) r.txt.att.Col = Mojisyu[r.txt.cn].col;
}

void TJGdata::A_Solid2(TEntAttr at, double ax1, double ay1, double ax2, double ay2) {
    AddWithAttr(*this, at, [&] { A_Solid2(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(TEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3,
                       double ay3) {
    AddWithAttr(*this, at, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); });
}

void TJGdata::A_Solid4(TEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3,
                       double ay3, double ax4, double ay4) {
    AddWithAttr(*this, at, [&] { A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4); });
}

void TJGdata::A_SolidC(TEntAttr at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, int32_t acod) {
    AddWithAttr(*this, at, [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidD(TEntAttr at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, int32_t acod) {
    AddWithAttr(*this, at, [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidO(TEntAttr at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, double ari) {
    AddWithAttr(*this, at, [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); });
}

void TJGdata::A_SolidG(TEntAttr at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, double ari) {
    AddWithAttr(*this, at, [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); });
}

}  // namespace g513
