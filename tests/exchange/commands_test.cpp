// SPDX-License-Identifier: MIT
// The entity commands besides the line: their formats, the elements they drop and the values
// they normalise.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "exchange/jgdata.h"

namespace g513 {
namespace {

using Lines = std::vector<std::string>;

// The response lines one command appends to a fresh buffer.
Lines Written(const std::function<void(TJGdata&)>& command) {
    // Each call builds its own object, so nothing carries over from one check to the next and the
    // returned list is the command's whole output. An empty list therefore means that the command
    // was dropped.
    TJGdata d;
    d.S_Init();
    command(d);
    return d.t_Mem.lines();
}

TEST(PointAndMarkCommands, FormatAndNormalise) {
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Ten(1, 2); }), Lines{"pt 1 2"});
    // An unknown code becomes -3 and a zero scale 1.
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Mark(1, 2, 0, 45, 20); }), Lines{"pt 1 2 1 45 -3"});
    // A scale of 1e-11 counts as zero and is written as 1, while 2e-10 below is kept and printed
    // as 2E-10. The scale -2 passes unchanged, so only nearness to zero matters, not the sign.
    // Code -8 falls back to -3, but -7 and 11 stay as they are.
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Mark(1, 2, 1e-11, 0, -8); }), Lines{"pt 1 2 1 0 -3"});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Mark(1, 2, -2, 0, -7); }), Lines{"pt 1 2 -2 0 -7"});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Mark(0.5, 0, 2e-10, 0, 11); }),
              Lines{"pt 0.5 0 2E-10 0 11"});
}

TEST(CircleAndArcCommands, DropWithoutRadiusOrFlatness) {
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Circle(0, 0, 2.5); }), Lines{"ci 0 0 2.5"});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Circle(0, 0, 0); }), Lines{});
    // For a full circle the sign matters: a radius of -1 is dropped just like 0 or 1e-10.
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Circle(0, 0, -1); }), Lines{});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Circle(0, 0, 1e-10); }), Lines{});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Arc(0, 0, 5, 0, 90, 1, 0); }),
              Lines{"ci 0 0 5 0 90 1 0"});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Arc(1, 2, 5, 10, 350, -0.5, 30); }),
              Lines{"ci 1 2 5 10 350 -0.5 30"});
    // An arc's flatness is dropped only near zero. The case above keeps -0.5, so a negative
    // flatness is valid, whereas 0 and -1e-10 leave nothing to draw.
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Arc(0, 0, 5, 0, 90, 0, 0); }), Lines{});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Arc(0, 0, 5, 0, 90, -1e-10, 0); }), Lines{});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Arc(0, 0, 0, 0, 90, 1, 0); }), Lines{});
}

TEST(TextCommand, KeyByKindAndTheTextUnstripped) {
    struct Case {
        int32_t no;
        const char* key;
    };
    // Kinds 0 to 9 each select a key; the values just outside that range, 10 and -1, fall back to
    // "ch" instead of dropping the text.
    const Case cases[] = {{0, "ch"}, {1, "cv"}, {2, "cs"}, {3, "cr"}, {4, "co"},  {5, "cp"},
                          {6, "ct"}, {7, "ck"}, {8, "cz"}, {9, "c2"}, {10, "ch"}, {-1, "ch"}};
    for (const Case& c : cases) {
        // Capturing c by reference is sound because Written runs the command before it returns.
        EXPECT_EQ(Written([&](TJGdata& d) { d.S_Text(c.no, 0, 0, 10, 0, "abc"); }),
                  Lines{std::string(c.key) + " 0 0 10 0 \"abc"})
            << c.no;
    }
    // The vector 0 1 has a zero x part and still passes, so one non-zero component is enough. The
    // text follows a single opening quote with no closing one, which is why its trailing blanks
    // must survive.
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Text(2, 1, 2, 0, 1, "  two words  "); }),
              Lines{"cs 1 2 0 1 \"  two words  "});
}

TEST(TextCommand, DropsBlankTextsAndNullVectors) {
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Text(0, 0, 0, 0, 0, "abc"); }), Lines{});
    // Components of 1e-10 count as zero here, so the vector is null although neither number is
    // exactly 0.
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Text(0, 0, 0, 1e-10, -1e-10, "abc"); }), Lines{});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Text(0, 0, 0, 0, 1, "   "); }), Lines{});
    // The bytes E3 80 80 are the UTF-8 form of the ideographic space U+3000; it counts as blank
    // together with the ASCII space and tab.
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Text(0, 0, 0, 0, 1, "\xE3\x80\x80 \t"); }), Lines{});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Text(0, 0, 0, 0, 1, ""); }), Lines{});
}

// A line break or a NUL in a text would end the command line early and turn the rest of the
// text into commands of its own; the reader drops control characters anyway.
TEST(TextCommand, ControlCharactersNeverBreakTheLine) {
    // The length 14 is needed because the literal holds a NUL: without it the string would end
    // after "b" and the final "c" would never reach the command. The CR, LF, tab and NUL vanish
    // without a blank in their place, so "a" and "0" end up adjacent.
    EXPECT_EQ(
        Written([](TJGdata& d) { d.S_Text(0, 0, 0, 1, 0, std::string("a\r\n0 0 9 9\tb\0c", 14)); }),
        Lines{"ch 0 0 1 0 \"a0 0 9 9bc"});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Dim(0, 0, 1, 0, 0, 0, 1, 0, "1\n2"); }),
              (Lines{"msg", "0 0 1 0", "cs 0 0 1 0 \"12"}));
}

TEST(DimensionCommand, ThreeLinesWithTheRoundedLengthAsDefaultText) {
    // The arguments are the two end points, the text position, the text vector and the text. From
    // 0 0 to 3 4 the length is 5, which replaces the empty text.
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 1, 5, 0, ""); }),
              (Lines{"msg", "0 0 3 4", "cs 1 1 5 0 \"5"}));
    // A text with visible characters wins over the length and keeps its leading blank; a single
    // blank, as in the next case, still counts as no text.
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Dim(0, 0, 100, 0, 50, 5, 1, 0, " 100 mm"); }),
              (Lines{"msg", "0 0 100 0", "cs 50 5 1 0 \" 100 mm"}));
    // The length is brought to a multiple of 1e-10, half up.
    EXPECT_EQ(
        Written([](TJGdata& d) { d.S_Dim(0, 0, 1.23456789012345, 0, 0, 0, 1, 0, " "); }).back(),
        "cs 0 0 1 0 \"1.2345678901");
    // The eleventh decimal decides: here it is 7, so the tenth goes up from 7 to 8, while above it
    // is 2 and the tenth stays 1.
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Dim(0, 0, 0, 7.77777777777, 0, 0, 1, 0, ""); }).back(),
              "cs 0 0 1 0 \"7.7777777778");
}

TEST(DimensionCommand, DropsWithoutLengthOrTextVector) {
    // The end points lie about 5e-11 apart, which counts as no length. All three lines are
    // withheld, so no "msg" is left behind without its line and text.
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Dim(1, 1, 1, 1 + 5e-11, 0, 0, 1, 0, "x"); }), Lines{});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Dim(0, 0, 1, 0, 5, 5, 0, 0, "x"); }), Lines{});
}

TEST(PolygonSolidCommands, DropCoincidentCorners) {
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Solid2(0, 0, 5, 5); }), Lines{"sl 0 0 5 5"});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Solid2(0, 0, 5e-11, 0); }), Lines{});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Solid3(0, 0, 5, 0, 0, 5); }), Lines{"sl 0 0 5 0 0 5"});
    // The second and third corners coincide here, and the first and third in the next case; either
    // way the triangle is dropped, not reduced to a two-point solid.
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Solid3(0, 0, 5, 0, 5, 0); }), Lines{});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_Solid3(0, 0, 5, 0, 0, 0); }), Lines{});
}

// The first coincidence in a fixed order decides what a four-point solid becomes.
TEST(PolygonSolidCommands, FourPointCasesInOrder) {
    struct Case {
        const char* name;
        // The four corners p1 to p4 as x, y pairs, handed to S_Solid4 in this order.
        std::array<double, 8> p;
        Lines expected;
    };
    // Neighbouring corners that coincide merge and leave a triangle, but equal opposite corners,
    // p1 = p3 or p2 = p4, drop the solid. In the last case p1 = p4 leaves p1, p2, p3 as 0 0, 4 0,
    // 4 0, whose repeated corner drops the triangle too.
    const Case cases[] = {
        {"none", {0, 0, 4, 0, 4, 4, 0, 4}, {"sl 0 0 4 0 4 4 0 4"}},
        {"p1=p2", {0, 0, 0, 0, 4, 4, 0, 4}, {"sl 0 0 4 4 0 4"}},
        {"p1=p3", {0, 0, 4, 0, 0, 0, 0, 4}, {}},
        {"p1=p4", {0, 0, 4, 0, 4, 4, 0, 0}, {"sl 0 0 4 0 4 4"}},
        {"p2=p3", {0, 0, 4, 0, 4, 0, 0, 4}, {"sl 0 0 4 0 0 4"}},
        {"p2=p4", {0, 0, 4, 0, 4, 4, 4, 0}, {}},
        {"p3=p4", {0, 0, 4, 0, 4, 4, 4, 4}, {"sl 0 0 4 0 4 4"}},
        // p1 = p2 comes first; its three-point solid p1, p3, p4 has p3 = p4 and is dropped.
        {"p1=p2 and p3=p4", {0, 0, 0, 0, 4, 4, 4, 4}, {}},
        // p1 = p4 comes before p2 = p3.
        {"p1=p4 and p2=p3", {0, 0, 4, 0, 4, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        const auto& p = c.p;
        EXPECT_EQ(Written([&](TJGdata& d) {
                      d.S_Solid4(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
                  }),
                  c.expected)
            << c.name;
    }
}

TEST(RoundSolidCommands, FieldOrderAndDroppedCodes) {
    EXPECT_EQ(Written([](TJGdata& d) { d.S_SolidC(0, 0, 5, 1, 0, 0, 360, -1); }),
              Lines{"sc 0 0 5 1 0 0 360 -1"});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_SolidC(1, 2, 3, 0.5, 30, 10, 90, 5); }),
              Lines{"sc 1 2 3 0.5 30 10 90 5"});
    // Only the number of lines is checked, since the two cases above already fix the format; one
    // line means that the code was accepted.
    for (const int32_t cod : {0, 5, 100, -1}) {
        EXPECT_EQ(Written([&](TJGdata& d) { d.S_SolidC(0, 0, 5, 1, 0, 0, 360, cod); }).size(), 1u)
            << cod;
    }
    EXPECT_EQ(Written([](TJGdata& d) { d.S_SolidC(0, 0, 5, 1, 0, 0, 360, 1); }), Lines{});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_SolidC(0, 0, 0, 1, 0, 0, 360, 0); }), Lines{});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_SolidC(0, 0, 5, 0, 0, 0, 360, 0); }), Lines{});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_SolidD(0, 0, 5, 1, 0, 0, 360, 100); }),
              Lines{"se 0 0 5 1 0 0 360 100"});
    // S_SolidD refuses 5 and -1, both of which S_SolidC writes, so the two commands need separate
    // sets of accepted codes.
    EXPECT_EQ(Written([](TJGdata& d) { d.S_SolidD(0, 0, 5, 1, 0, 0, 360, 5); }), Lines{});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_SolidD(0, 0, 5, 1, 0, 0, 360, -1); }), Lines{});
}

TEST(RoundSolidCommands, RingsNeedAnInnerRadiusBelowTheOuter) {
    EXPECT_EQ(Written([](TJGdata& d) { d.S_SolidO(0, 0, 5, 1, 0, 0, 360, 2); }),
              Lines{"so 0 0 5 1 0 0 360 2"});
    EXPECT_EQ(Written([](TJGdata& d) { d.S_SolidG(0, 0, 5, 1, 0, 0, 360, 2); }),
              Lines{"sg 0 0 5 1 0 0 360 2"});
    // The value 5 - 1e-10 is below the outer radius 5 but too close to it, so it is treated as
    // equal. Zero and negative inner radii are dropped as well and do not turn into a full disc.
    for (const double ri : {5.0, 5 - 1e-10, 6.0, 0.0, -1.0}) {
        EXPECT_EQ(Written([&](TJGdata& d) { d.S_SolidO(0, 0, 5, 1, 0, 0, 360, ri); }), Lines{})
            << ri;
        EXPECT_EQ(Written([&](TJGdata& d) { d.S_SolidG(0, 0, 5, 1, 0, 0, 360, ri); }), Lines{})
            << ri;
    }
    EXPECT_EQ(Written([](TJGdata& d) { d.S_SolidO(0, 0, 5, 0, 0, 0, 360, 2); }), Lines{});
}

TEST(PolylineBuffer, OneSegmentIsAPlainLineMoreAreAGroup) {
    // One object is kept through the whole test because the segment buffer has to persist between
    // calls, which a fresh object per command would hide.
    TJGdata d;
    d.S_Init();
    d.S_PLine();
    EXPECT_EQ(d.t_Mem, Lines{});
    d.S_PLineSet(0, 0, 1, 0);
    d.S_PLine();
    EXPECT_EQ(d.t_Mem, Lines{"0 0 1 0"});

    // This clears only the written lines. The segment 0 0 1 0 is still buffered, so it opens the
    // group expected below.
    d.t_Mem.clear();
    d.S_PLineSet(1, 0, 1, 1);
    d.S_PLineSet(1, 1, 1, 1);  // no length: dropped inside the group
    d.S_PLine();
    const Lines group = {"pl", "0 0 1 0", "1 0 1 1", "#"};
    EXPECT_EQ(d.t_Mem, group);
    // The count includes the segment without length: it is stored like the others and left out
    // only when the buffer is written.
    EXPECT_EQ(d.t_PLineN(), 3);

    // The buffer stays until it is reset.
    d.t_Mem.clear();
    d.S_PLine();
    EXPECT_EQ(d.t_Mem, group);
    d.S_PLineReset();
    EXPECT_EQ(d.t_PLineN(), 0);
    d.t_Mem.clear();
    d.S_PLine();
    EXPECT_EQ(d.t_Mem, Lines{});
}

TEST(PolylineBuffer, BracketsStayAroundSegmentsWithoutLength) {
    TJGdata d;
    d.S_Init();
    // Two buffered segments are enough to choose the group form. That choice is made before
    // segments without length are dropped, so the brackets appear with nothing between them.
    d.S_PLineSet(2, 2, 2, 2);
    d.S_PLineSet(3, 3, 3, 3);
    d.S_PLine();
    EXPECT_EQ(d.t_Mem, (Lines{"pl", "#"}));
    d.t_Mem.clear();
    // These two calls write the brackets themselves and leave the buffer alone: the two segments
    // still stored are not written again.
    d.S_PLineStart();
    d.S_PLineEnd();
    EXPECT_EQ(d.t_Mem, (Lines{"pl", "#"}));
}

}  // namespace
}  // namespace g513
