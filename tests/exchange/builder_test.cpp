// SPDX-License-Identifier: MIT
// The entity builder: attribute setters, adders with their own drop and range rules, the text
// style rule and the overloads with an explicit attribute record.
#include <gtest/gtest.h>

#include "exchange/jgdata.h"

namespace g513 {
namespace {

// Checks how TJGdata turns setter calls and adder calls into stored records. The setters (A_Col,
// A_Wid, A_Mjs and the like) keep current values in the w_ fields, and an adder copies those into
// a new record of its kind and appends an EntNo entry with the kind and the index within that
// kind. Setters must therefore come before the adder they are meant for. Adders that take a
// TEntAttr first use that record in place of the current values.
TEntAttr Attr(int32_t ipno, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid,
              int32_t bits) {
    return {ipno, lgrp, lay, col, ltp, wid, bits};
}

// The checks are EXPECT rather than ASSERT, so one run shows every field that differs.
void ExpectAttr(const TEntAttr& a, const TEntAttr& b) {
    EXPECT_EQ(a.IPNo, b.IPNo);
    EXPECT_EQ(a.LGrp, b.LGrp);
    EXPECT_EQ(a.Lay, b.Lay);
    EXPECT_EQ(a.Col, b.Col);
    EXPECT_EQ(a.Ltp, b.Ltp);
    EXPECT_EQ(a.Wid, b.Wid);
    EXPECT_EQ(a.Attr, b.Attr);
}

TEST(ColourTable, KnownNumbersAndZeroElsewhere) {
    // Red is the lowest byte, green is multiplied by 256 and blue by 65536, so number 1 is red 0,
    // green 192, blue 192.
    EXPECT_EQ(TJGdata::ColToRGB(1), 192 * 256 + 192 * 65536);
    EXPECT_EQ(TJGdata::ColToRGB(8), 255 + 128 * 65536);
    EXPECT_EQ(TJGdata::ColToRGB(102), 255);
    EXPECT_EQ(TJGdata::ColToRGB(103), 65280);
    EXPECT_EQ(TJGdata::ColToRGB(110), 192 + 128 * 256 + 64 * 65536);
    EXPECT_EQ(TJGdata::ColToRGB(116), 128 + 128 * 256 + 128 * 65536);
    for (const int32_t n : {0, 10, 50, 100, 117, -1}) EXPECT_EQ(TJGdata::ColToRGB(n), 0) << n;
}

TEST(AttributeSetters, ColoursMapAndKeepTheirRgbValue) {
    TJGdata d;
    // With 1 as the second argument the number is translated, here 12 to 103, whose RGB value is
    // 65280. With 0 it is stored as given, even 50, which has no entry in the colour table and so
    // gives 0.
    d.A_Col(12, 1);
    EXPECT_EQ(d.w_Col, 103);
    EXPECT_EQ(d.aCol, 65280);
    d.A_Col(50, 0);
    EXPECT_EQ(d.w_Col, 50);
    EXPECT_EQ(d.aCol, 0);
    d.A_PCol(2, 0);
    EXPECT_EQ(d.w_PtCol, 2);
    EXPECT_EQ(d.aCol, 0);
    d.A_Ltp(19, 1);
    EXPECT_EQ(d.w_Ltp, 31);
    d.A_SCol(16711680);
    EXPECT_EQ(d.w_SlCol, 16711680);
    EXPECT_EQ(d.aSCol, 16711680);
    d.A_SCol(-1);
    EXPECT_EQ(d.w_SlCol, 0);
    EXPECT_EQ(d.aSCol, 0);
    d.A_SColRGB(0, 0, 255);
    EXPECT_EQ(d.w_SlCol, 16711680);
    // A part outside 0 to 255 counts as 0 and is not clamped: 300 and -1 vanish, and green 1
    // leaves 1 * 256 = 256.
    d.A_SColRGB(300, 1, -1);
    EXPECT_EQ(d.aSCol, 256);
}

TEST(AttributeSetters, RangesOfWidthCodeFontAndMarkers) {
    TJGdata d;
    d.CurWid = 7;
    d.A_Wid(-1);  // the drawing's own width, even without a width line in the file
    EXPECT_EQ(d.w_Wid, 7);
    // Above the limit of 30000 the width becomes 0; it is not cut down to the limit.
    d.A_Wid(30001);
    EXPECT_EQ(d.w_Wid, 0);
    d.A_Wid(30000);
    EXPECT_EQ(d.w_Wid, 30000);
    d.A_Mbs(9);
    EXPECT_EQ(d.w_Mbs, 0);
    d.A_Mbs(8);
    EXPECT_EQ(d.w_Mbs, 8);
    d.CurFont = "Gothic";
    d.A_Font("<>");
    EXPECT_EQ(d.w_Font, "Gothic");
    d.A_Font("Mincho Pro");
    EXPECT_EQ(d.w_Font, "Mincho Pro");
    // 31 is 16 + 8 + 4 + 2 + 1 and loses the 8, giving 23. The next call shows that 8 is not
    // always removed: 8 + 64 loses the 64 and keeps the 8.
    d.A_Attr(31);
    EXPECT_EQ(d.w_Attr, 23);
    d.A_Attr(8 + 64);
    EXPECT_EQ(d.w_Attr, 8);
    d.A_LGrp(-3);  // unchecked
    EXPECT_EQ(d.w_LGrp, -3);
}

TEST(AttributeSetters, TextStyleFallsBackToTheDrawingsFirstStyle) {
    TJGdata d;
    d.A_Mjs(3, 4.5, 5, 1, 12, 1);
    EXPECT_EQ(d.w_Mjs, 3);
    EXPECT_EQ(d.w_MjsW, 4.5);  // kept for every style
    EXPECT_EQ(d.w_MjsC, 103);
    EXPECT_EQ(d.aCol, 65280);
    d.CurMjs = 0;
    d.CurMjsW = 1.5;
    d.CurMjsH = 2.5;
    d.CurMjsD = 0.5;
    d.CurMjsC = 6;
    // Style 11 is not accepted, so all the 9s passed with it are ignored too, and number, sizes
    // and colour come together from the Cur fields. The RGB value follows the replaced colour 6,
    // which is pure blue.
    d.A_Mjs(11, 9, 9, 9, 9, 0);
    EXPECT_EQ(d.w_Mjs, 0);
    EXPECT_EQ(d.w_MjsW, 1.5);
    EXPECT_EQ(d.w_MjsH, 2.5);
    EXPECT_EQ(d.w_MjsD, 0.5);
    EXPECT_EQ(d.w_MjsC, 6);
    EXPECT_EQ(d.aCol, 255 * 65536);
}

TEST(Adders, LineTakesTheCurrentAttributesAndItsIndex) {
    TJGdata d;
    // Both differences are under 1e-10, so nothing is added. The line further down, exactly 1e-10
    // long, is kept.
    d.A_Line(0, 0, 5e-11, -5e-11);
    EXPECT_EQ(d.EntN(), 0);
    // The circle comes first so that the two numberings differ: the line is the second element
    // overall but has index 0 among the lines.
    d.A_Circle(0, 0, 1);
    d.w_IPNo = 4;
    d.A_LGrp(2);
    d.A_Lay(3);
    d.A_Col(5, 0);
    d.A_Ltp(6, 0);
    d.A_Wid(7);
    d.A_Attr(1);
    d.A_Line(0, 0, 1e-10, 0);
    ASSERT_EQ(d.EntN(), 2);
    EXPECT_EQ(d.EntNo.back().yn, kLine);
    EXPECT_EQ(d.EntNo.back().no, 0);
    const TEntLine& l = d.EntLine.back();
    ExpectAttr(l.att, Attr(4, 2, 3, 5, 6, 7, 1));
    EXPECT_EQ(l.CrvNo, 0);
    EXPECT_EQ(l.x2, 1e-10);
}

TEST(Adders, DropAndRangeRulesOfEachKind) {
    TJGdata d;
    // A radius of exactly 1e-10 is already too small, unlike a line of that length.
    d.A_Circle(0, 0, 1e-10);
    d.A_Arc(0, 0, 0, 0, 90, 1, 0);
    d.A_Text(0, 0, 0, 0, 0, "x");
    // The bytes E3 80 80 are the ideographic space, which counts as blank like the ordinary one,
    // so this text is empty.
    d.A_Text(0, 0, 0, 1, 0, " \xE3\x80\x80");
    d.A_Dim(0, 0, 0, 0, 0, 0, 1, 0, "x");
    // The measured line has a length here but the line under the text has none, and that alone
    // drops the whole dimension.
    d.A_Dim(0, 0, 1, 0, 0, 0, 0, 0, "x");
    d.A_Solid2(1, 1, 1, 1);
    d.A_Solid3(0, 0, 1, 0, 0, 0);
    d.A_SolidC(0, 0, 5, 1, 0, 0, 360, 1);
    d.A_SolidD(0, 0, 5, 1, 0, 0, 360, 5);
    // The last argument is stored as ri; here it equals the radius 5, so no ring is left between
    // the two.
    d.A_SolidO(0, 0, 5, 1, 0, 0, 360, 5);
    d.A_SolidG(0, 0, 5, 0, 0, 0, 360, 2);
    EXPECT_EQ(d.EntN(), 0);

    // An arc without flatness is kept as a round one (the writer would drop it).
    d.A_Arc(0, 0, 5, 0, 90, 0, 0);
    EXPECT_EQ(d.EntArc.back().he, 1);
    d.A_Mark(1, 2, 0, 45, 20);
    EXPECT_EQ(d.EntMark.back().cod, -3);
    EXPECT_EQ(d.EntMark.back().bai, 1);
    d.A_Text(12, 0, 0, 1, 0, " a ");
    EXPECT_EQ(d.EntText.back().no, 0);
    // Outer spaces count only in deciding whether a text is blank; a text that is kept is stored
    // untrimmed.
    EXPECT_EQ(d.EntText.back().st, " a ");
    d.A_SolidD(0, 0, 5, 1, 0, 0, 360, 100);
    EXPECT_EQ(d.EntNo.back().yn, kSolidE);
    EXPECT_EQ(d.EntSldE.size(), 1u);
    d.A_SolidC(0, 0, 5, 1, 0, 0, 360, 5);
    EXPECT_EQ(d.EntSldC.back().fl, 5);
    EXPECT_EQ(d.EntN(), 5);
}

TEST(Adders, PointsTakeThePointColourSolidsTheSolidColour) {
    TJGdata d;
    d.A_Col(3, 0);
    d.A_PCol(8, 0);
    d.A_SCol(255);
    d.A_Ten(1, 2);
    d.A_Mark(1, 2, 2, 0, 1);
    d.A_Solid2(0, 0, 1, 1);
    d.A_SolidO(0, 0, 5, 1, 0, 0, 360, 2);
    EXPECT_EQ(d.EntPnt.back().att.Col, 8);
    EXPECT_EQ(d.EntMark.back().att.Col, 8);
    // A solid carries two colours: att.Col is the current line colour and Color the separate solid
    // colour.
    EXPECT_EQ(d.EntSld2.back().att.Col, 3);
    EXPECT_EQ(d.EntSld2.back().Color, 255);
    EXPECT_EQ(d.EntSldO.back().Color, 255);
    EXPECT_EQ(d.EntSldO.back().ri, 2);
}

TEST(Adders, FourPointSolidFollowsTheWritersCaseOrder) {
    TJGdata d;
    d.A_Solid4(0, 0, 4, 0, 4, 4, 0, 4);
    ASSERT_EQ(d.EntSld4.size(), 1u);
    d.A_Solid4(0, 0, 4, 0, 0, 0, 0, 4);  // p1 = p3: nothing
    d.A_Solid4(0, 0, 4, 0, 4, 4, 4, 4);  // p3 = p4: three-point of p1, p2, p3
    d.A_Solid4(0, 0, 0, 0, 4, 4, 4, 4);  // p1 = p2 first, then p3 = p4 drops the rest
    EXPECT_EQ(d.EntN(), 2);
    ASSERT_EQ(d.EntSld3.size(), 1u);
    EXPECT_EQ(d.EntNo.back().yn, kSolid3);
    EXPECT_EQ(d.EntSld3[0].x3, 4);
    EXPECT_EQ(d.EntSld3[0].y3, 4);
}

TEST(TextStyleRule, NumberedStyleOrFreeStyle) {
    TJGdata d;
    d.Mojisyu[3] = {4, 5, 0.5, 7};
    d.A_Col(2, 0);
    d.A_Mbs(4);
    d.A_Font("F");
    // The zeros do not matter for a numbered style: sizes and colour are taken from Mojisyu[3]
    // when the text is added, and its colour 7 wins over the current colour 2.
    d.A_Mjs(3, 0, 0, 0, 0, 0);
    d.A_Text(1, 0, 0, 1, 0, "a");
    const TEntText& styled = d.EntText.back();
    EXPECT_EQ(styled.cn, 3);
    EXPECT_EQ(styled.cc, 4);
    EXPECT_EQ(styled.mw, 4);
    EXPECT_EQ(styled.mh, 5);
    EXPECT_EQ(styled.md, 0.5);
    EXPECT_EQ(styled.att.Col, 7);
    EXPECT_EQ(styled.fo, "F");

    // Style 0 has no table entry to use, so the sizes and the colour given here go into the text.
    d.A_Mjs(0, 1.5, 2.5, 0.25, 9, 0);
    d.A_Text(1, 0, 0, 1, 0, "b");
    const TEntText& free = d.EntText.back();
    EXPECT_EQ(free.cn, 0);
    EXPECT_EQ(free.mw, 1.5);
    EXPECT_EQ(free.mh, 2.5);
    EXPECT_EQ(free.md, 0.25);
    EXPECT_EQ(free.att.Col, 9);
}

TEST(DimensionAdder, ThreeAttributeRecordsAndTheDefaultText) {
    TJGdata d;
    d.Mojisyu[4] = {3, 3, 0, 6};
    d.A_Mjs(4, 0, 0, 0, 0, 0);
    d.A_Col(5, 0);
    // The blank text is replaced by the measured length: from (0, 0) to (3, 4) is 5.
    d.A_Dim(0, 0, 3, 4, 1, 1, 5, 0, "  ");
    const TEntDim& dim = d.EntDim.back();
    EXPECT_EQ(d.EntNo.back().yn, kDim);
    EXPECT_EQ(dim.txt.st, "5");
    EXPECT_EQ(dim.txt.no, 2);
    EXPECT_EQ(dim.txt.cn, 4);
    EXPECT_EQ(dim.att.Col, 5);
    EXPECT_EQ(dim.lin.att.Col, 5);
    EXPECT_EQ(dim.txt.att.Col, 6);
    EXPECT_EQ(dim.lin.y2, 4);
    EXPECT_EQ(dim.txt.x2, 5);

    const TEntAttr at = Attr(9, 1, 2, 3, 4, 5, 16);
    // The explicit colour 3 reaches the dimension and its line, but the text keeps colour 6 of
    // style 4. With style 0, tested below, the text takes the explicit colour as well.
    d.A_Dim(at, 0, 0, 1, 0, 0, 0, 1, 0, "m");
    const TEntDim& given = d.EntDim.back();
    ExpectAttr(given.att, at);
    ExpectAttr(given.lin.att, at);
    ExpectAttr(given.txt.att, Attr(9, 1, 2, 6, 4, 5, 16));  // the style's colour comes back
    EXPECT_EQ(given.txt.st, "m");

    d.A_Mjs(0, 2, 2, 0, 8, 0);
    d.A_Dim(at, 0, 0, 1, 0, 0, 0, 1, 0, "m");
    ExpectAttr(d.EntDim.back().txt.att, at);
}

TEST(AddersWithAttributes, OverwriteAllSevenFieldsOfTheNewRecord) {
    TJGdata d;
    d.A_PCol(8, 0);
    d.A_SCol(255);
    const TEntAttr at = Attr(3, 4, 5, 6, 7, 8, 2);
    d.A_Ten(at, 1, 2);
    ExpectAttr(d.EntPnt.back().att, at);  // the colour is at's, not the point colour
    d.A_Text(at, 0, 0, 0, 1, 0, "x");
    ExpectAttr(d.EntText.back().att, at);
    d.A_SolidC(at, 0, 0, 5, 1, 0, 0, 360, 0);
    ExpectAttr(d.EntSldC.back().att, at);
    // Color is not among the seven fields of TEntAttr, so the current solid colour survives the
    // overwrite.
    EXPECT_EQ(d.EntSldC.back().Color, 255);
    d.A_Line(at, 0, 0, 1, 1);
    d.A_Circle(at, 0, 0, 1);
    d.A_Arc(at, 0, 0, 1, 0, 90, 1, 0);
    d.A_Mark(at, 0, 0, 1, 0, 1);
    d.A_Solid2(at, 0, 0, 1, 1);
    d.A_Solid3(at, 0, 0, 1, 0, 0, 1);
    d.A_SolidD(at, 0, 0, 5, 1, 0, 0, 360, 0);
    d.A_SolidO(at, 0, 0, 5, 1, 0, 0, 360, 1);
    d.A_SolidG(at, 0, 0, 5, 1, 0, 0, 360, 1);
    for (const auto* a : {&d.EntLine.back().att, &d.EntCirc.back().att, &d.EntArc.back().att,
                          &d.EntMark.back().att, &d.EntSld2.back().att, &d.EntSld3.back().att,
                          &d.EntSldE.back().att, &d.EntSldO.back().att, &d.EntSldG.back().att}) {
        ExpectAttr(*a, at);
    }
}

TEST(AddersWithAttributes, NothingAddedChangesNothing) {
    TJGdata d;
    d.A_Line(0, 0, 1, 0);
    const TEntAttr before = d.EntLine.back().att;
    // This line has no length and is dropped. An overload that wrote to the last record without
    // checking would give these attributes to the earlier line.
    d.A_Line(Attr(1, 1, 1, 1, 1, 1, 1), 0, 0, 0, 0);
    // No circle exists yet, so here there is not even a last record to write to.
    d.A_Circle(Attr(1, 1, 1, 1, 1, 1, 1), 0, 0, 0);
    EXPECT_EQ(d.EntN(), 1);
    ExpectAttr(d.EntLine.back().att, before);
}

// A four-point solid that comes out as a three-point one is still the element the caller
// asked for, so it gets the caller's attributes too.
TEST(AddersWithAttributes, ReducedFourPointSolidGetsTheAttributes) {
    TJGdata d;
    const TEntAttr at = Attr(0, 1, 2, 3, 4, 5, 1);
    // The third and fourth points are both (4, 4), so the new record is in EntSld3, and the
    // attributes must follow it there rather than go to EntSld4.
    d.A_Solid4(at, 0, 0, 4, 0, 4, 4, 4, 4);
    ASSERT_EQ(d.EntSld3.size(), 1u);
    ExpectAttr(d.EntSld3.back().att, at);
}

}  // namespace
}  // namespace g513
