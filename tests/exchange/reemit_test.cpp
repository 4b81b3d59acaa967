// SPDX-License-Identifier: MIT
// Bulk re-emission: entity order, the attribute commands each kind needs, the overrides, the
// curve groups of S_EntAllp and the grouped curve order against the plain scan.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "exchange/curve_lines.h"
#include "exchange/jgdata.h"

namespace g513 {
namespace {

using Lines = std::vector<std::string>;

// The exchange state after reading `lines`, reset for writing.
TJGdata ReadLines(const Lines& lines) {
    TJGdata d;
    for (const std::string& line : lines) d.ParseLine(line);
    // Comes after the last line: it prepares the writing, while the entities and the drawing's
    // first attribute values stay for S_EntAll to use.
    d.S_Init();
    return d;
}

Lines AllWithoutOverrides(TJGdata& d) {
    // The arguments are layer group, layer, colour, line type, width, text colour, text code and
    // solid colour. -1 leaves an attribute as the entity has it.
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    return d.t_Mem.lines();
}

Lines AllpWithoutOverrides(TJGdata& d) {
    // Takes the same arguments as S_EntAll but writes the lines of curves in groups after the
    // other entities.
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    return d.t_Mem.lines();
}

TEST(ReEmission, EqualAttributesAreWrittenOnce) {
    // The second line needs no commands because its attributes are already in force, and the
    // closing layer is not repeated for the same reason. No "lw" appears as the input had none;
    // the second drawing has one and gets it back.
    TJGdata d = ReadLines({"bz", "lg0", "ly2", "lc5", "lt1", "0 0 10 0", "10.5 0 20 0"});
    EXPECT_EQ(AllWithoutOverrides(d),
              (Lines{"bz", "lg0", "ly2", "lc5", "lt1", "0 0 10 0", "10.5 0 20 0"}));

    TJGdata wide = ReadLines({"lg1", "ly0", "lc5", "lt1", "lw3", "0 0 10 0", "10.5 0 20 0"});
    EXPECT_EQ(AllWithoutOverrides(wide),
              (Lines{"lg1", "ly0", "lc5", "lt1", "lw3", "0 0 10 0", "10.5 0 20 0"}));
}

TEST(ReEmission, ClosesWithTheDrawingsFirstLayer) {
    // The only line lies on group 4, layer 5, but the drawing began with group 2, layer 3, so
    // these are restored at the end. For an empty drawing the closing pair is all that is written.
    TJGdata d = ReadLines({"lg2", "ly3", "lc1", "lt1", "lg4", "ly5", "0 0 1 0"});
    EXPECT_EQ(AllWithoutOverrides(d), (Lines{"lg4", "ly5", "lc1", "lt1", "0 0 1 0", "lg2", "ly3"}));
    TJGdata empty;
    empty.S_Init();
    EXPECT_EQ(AllWithoutOverrides(empty), (Lines{"lg0", "ly0"}));
}

TEST(ReEmission, LayerOverridesCountOnlyInsideTheSixteen) {
    const Lines input = {"lg1", "ly1", "0 0 1 0", "lg2", "ly1", "0 0 2 0"};
    TJGdata own = ReadLines(input);
    // 16 is outside 0 to 15 and counts as no override, so both lines keep their own groups and
    // "lg1" and "lg2" both appear.
    own.S_EntAll(16, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(own.t_Mem[0], "lg1");
    EXPECT_NE(std::find(own.t_Mem.begin(), own.t_Mem.end(), "lg2"), own.t_Mem.end());

    TJGdata forced = ReadLines(input);
    // With valid overrides the two lines share all attributes and need one set of commands. The
    // closing pair is still the drawing's own first layer and not the forced one.
    forced.S_EntAll(3, 4, 7, 2, -1, -1, -1, 0);
    EXPECT_EQ(forced.t_Mem,
              (Lines{"lg3", "ly4", "lc7", "lt2", "0 0 1 0", "0 0 2 0", "lg1", "ly1"}));
}

TEST(ReEmission, MarkersPrecedeEveryEntityThatHasThem) {
    // The first line carries "z1", "z4" and "z5", but "z4" is not written for a line. The second
    // line has no markers and gets none, as markers are not shared the way attributes are.
    TJGdata d = ReadLines({"lc1", "lt1", "z1", "z4", "z5", "0 0 1 0", "0 0 2 0", "z2", "ci 0 0 1"});
    EXPECT_EQ(AllWithoutOverrides(d), (Lines{"lg0", "ly0", "lc1", "lt1", "z1", "z5", "0 0 1 0",
                                             "0 0 2 0", "z2", "ci 0 0 1"}));
}

// Markers of an element that the writer drops must not land on the next element; its other
// attribute commands stay, as they only set what later elements share.
TEST(ReEmission, MarkersOfADroppedElementAreTakenBack) {
    // The writer drops the line without length, the circle with radius 0, the text without a
    // direction and the line from (5, 5) to itself. With them go "z1" to "z4", so "ci 0 0 1" comes
    // out bare. The style, code and font of the dropped text remain, and so do the brackets of the
    // curve.
    TJGdata d = ReadLines({"lc1", "lt1", "z1", "0 0 0 0", "z2", "ci 0 0 0", "ci 0 0 1", "z3",
                           "cn\"$F", "ch 0 0 0 0 \"x", "pl", "z4", "5 5 5 5", "#"});
    EXPECT_EQ(AllpWithoutOverrides(d),
              (Lines{"lg0", "ly0", "lc1", "lt1", "ci 0 0 1", "cn1", "cc0", "cn\"$F", "pl", "#"}));
}

// Each kind with the attribute commands of its own, in entity order; blocks are not written.
TEST(ReEmission, EveryKindWithItsOwnAttributeCommands) {
    TJGdata d = ReadLines({
        "hcw 1 2 3 4 5 6 7 8 9 10",
        "hcc 1 2 3 4 5 6 7 8 9 10",
        "lg0",
        "ly0",
        "lc3",
        "lt2",
        "lw4",
        "ci 1 2 3",
        "ci 1 2 3 0 90 0.5 10",
        "cn3",
        "cc2",
        "cn\"$Mincho A",
        "cr 1 2 3 4 \" t x ",
        "pn6",
        "pt 1 2",
        "pt 1 2 3 4 5",
        "BL 0 0 name",
        "lc10 255",
        "sl 0 0 1 1",
        "sl 0 0 1 0 0 1",
        "lc4",
        "sl 0 0 1 0 1 1 0 1",
        "sc 0 0 5 1 0 0 360 -1",
        "se 0 0 5 1 0 0 360 100",
        "so 0 0 5 1 0 0 360 2",
        "sg 0 0 5 1 0 0 360 2",
        "cn0 2.5 2.5 0 7",
        "msg",
        "0 0 3 4",
        "cs 1 1 5 0 \"dim",
    });
    // From "lg0" on the output repeats the input, except that the block is left out; the "hcw" and
    // "hcc" tables are not written either. The text in the dimension needs no new "cc" or font, as
    // those of the "cr" text are still in force.
    EXPECT_EQ(AllWithoutOverrides(d), (Lines{
                                          "lg0",
                                          "ly0",
                                          "lc3",
                                          "lt2",
                                          "lw4",
                                          "ci 1 2 3",
                                          "ci 1 2 3 0 90 0.5 10",
                                          "cn3",
                                          "cc2",
                                          "cn\"$Mincho A",
                                          "cr 1 2 3 4 \" t x ",
                                          "pn6",
                                          "pt 1 2",
                                          "pt 1 2 3 4 5",
                                          "lc10 255",
                                          "sl 0 0 1 1",
                                          "sl 0 0 1 0 0 1",
                                          "lc4",
                                          "sl 0 0 1 0 1 1 0 1",
                                          "sc 0 0 5 1 0 0 360 -1",
                                          "se 0 0 5 1 0 0 360 100",
                                          "so 0 0 5 1 0 0 360 2",
                                          "sg 0 0 5 1 0 0 360 2",
                                          "cn0 2.5 2.5 0 7",
                                          "msg",
                                          "0 0 3 4",
                                          "cs 1 1 5 0 \"dim",
                                      }));
}

TEST(ReEmission, ColourWidthAndTextOverrides) {
    const Lines input = {"lw1",
                         "lc3",
                         "0 0 1 0",
                         "pn4",
                         "pt 1 1",
                         "cn2",
                         "cc1",
                         "ch 0 0 1 0 \"a",
                         "lc10 99",
                         "sl 0 0 1 1",
                         "sc 0 0 5 1 0 0 360 0"};
    TJGdata d = ReadLines(input);
    // Colour 10 reaches the line as "lc10" and the point as "pn10". A text colour cannot be
    // combined with a numbered style, so "cn2" becomes the free style "cn0" with the size of style
    // 2 and colour 5. The solid needs "lc10 255" because its command also carries the solid
    // colour; "sc" then shares it.
    d.S_EntAll(-1, -1, 10, -1, 9, 5, 8, 255);
    EXPECT_EQ(d.t_Mem, (Lines{"lg0", "ly0", "lc10", "lt1", "lw9", "0 0 1 0", "pn10", "pt 1 1",
                              "cn0 3 3 0 5", "cc8",
                              "cn\"$<\xEF\xBC\xAD\xEF\xBC\xB3 "
                              "\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF>",
                              "ch 0 0 1 0 \"a", "lc10 255", "sl 0 0 1 1", "sc 0 0 5 1 0 0 360 0"}));

    // The same overrides by name: each field takes its place among the eight.
    TJGdata named = ReadLines(input);
    // Fields that are not named must default to the same values as the -1 arguments above, or the
    // two outputs would differ.
    named.S_EntAll(
        {.colour = 10, .width = 9, .text_colour = 5, .text_code = 8, .solid_colour = 255});
    EXPECT_EQ(named.t_Mem.lines(), d.t_Mem.lines());

    // The line and the solids all end up with colour 6, and an equal command is not repeated, so
    // "lc6" is counted once.
    TJGdata plain = ReadLines(input);
    plain.S_EntAll(-1, -1, 6, -1, -1, -1, -1, 0);
    // Any colour but 10 replaces the solid colour by a colour number.
    EXPECT_EQ(std::count(plain.t_Mem.begin(), plain.t_Mem.end(), "lc6"), 1);
    EXPECT_EQ(std::count(plain.t_Mem.begin(), plain.t_Mem.end(), "lc10 99"), 0);
}

TEST(ReEmission, BrokenEntriesWriteNothing) {
    TJGdata d = ReadLines({"lc1", "lt1", "0 0 1 0"});
    // The three entries are an index beyond the single line, an unknown kind and a negative index.
    // Each must be skipped before its table is read and must leave no attribute commands behind.
    d.EntNo.push_back({kLine, 5});
    d.EntNo.push_back({99, 0});
    d.EntNo.push_back({kText, -1});
    EXPECT_EQ(AllWithoutOverrides(d), (Lines{"lg0", "ly0", "lc1", "lt1", "0 0 1 0"}));
    // t_Mem still holds the first pass, and the second expects its attribute commands again, so
    // both the output and the writing state are reset.
    d.t_Mem.clear();
    d.S_Init();
    EXPECT_EQ(AllpWithoutOverrides(d), (Lines{"lg0", "ly0", "lc1", "lt1", "0 0 1 0"}));
}

TEST(CurveReEmission, CurvesComeAfterTheOtherEntities) {
    // The curve comes first in the input but last in the output; the circle and the plain line
    // keep their order.
    TJGdata d = ReadLines(
        {"lc1", "lt1", "pl", "0 0 1 0", "1 0 1 1", "1 1 0 1", "#", "ci 0 0 5", "5 5 6 6"});
    EXPECT_EQ(AllpWithoutOverrides(d), (Lines{"lg0", "ly0", "lc1", "lt1", "ci 0 0 5", "5 5 6 6",
                                              "pl", "0 0 1 0", "1 0 1 1", "1 1 0 1", "#"}));
}

TEST(CurveReEmission, OneLineCurvesAreBracketedAndEmptyOnesKeepTheirBrackets) {
    // Both lines of the second curve have no length and are dropped, yet its "pl" and "#" are
    // still written.
    TJGdata d = ReadLines({"lc1", "lt1", "pl", "0 0 1 0", "#", "pl", "2 2 2 2", "3 3 3 3", "#"});
    EXPECT_EQ(AllpWithoutOverrides(d),
              (Lines{"lg0", "ly0", "lc1", "lt1", "pl", "0 0 1 0", "#", "pl", "#"}));
}

// Built records may carry any curve number in any order: curves are still written in
// increasing number, each with its lines in entity order, and a group closes only after the
// curve's last line.
TEST(CurveReEmission, InterleavedCurvesAreGroupedByNumber) {
    TJGdata d;
    d.S_Init();
    // Sets colour 1 before the lines are added, which gives the "lc1" in the expected output.
    d.A_Col(1, 0);
    for (int i = 0; i < 5; ++i) d.A_Line(i, 0, i, 1);
    d.EntLine[0].CrvNo = 7;
    d.EntLine[1].CrvNo = 2;
    d.EntLine[2].CrvNo = 7;
    d.EntLine[3].CrvNo = -1;
    d.EntLine[4].CrvNo = 2;
    EXPECT_EQ(AllpWithoutOverrides(d),
              (Lines{"lg0", "ly0", "lc1", "lt1", "3 0 3 1", "pl", "1 0 1 1", "4 0 4 1", "#", "pl",
                     "0 0 0 1", "2 0 2 1", "#"}));
}

TEST(CurveReEmission, AttributeChangesInsideACurveStayInsideItsGroup) {
    TJGdata d = ReadLines({"lc1", "lt1", "pl", "0 0 1 0", "z1", "1 0 1 1", "#"});
    // The colour is changed in the record because an "lc" line in the input would have ended the
    // curve. A marker line such as "z1" does not end it.
    d.EntLine[1].att.Col = 4;
    EXPECT_EQ(AllpWithoutOverrides(d),
              (Lines{"lg0", "ly0", "lc1", "lt1", "pl", "0 0 1 0", "lc4", "z1", "1 0 1 1", "#"}));
}

TEST(CurveReEmission, OverridesApplyToTheLinesOfCurves) {
    TJGdata d = ReadLines({"lg1", "ly2", "lc1", "lt1", "pl", "0 0 1 0", "1 0 1 1", "#"});
    // The forced attributes are written before "pl", and since both lines share them nothing comes
    // between the brackets. The drawing's own first layer follows only after the curve is closed.
    d.S_EntAllp(3, 4, 7, 2, -1, -1, -1, 0);
    EXPECT_EQ(d.t_Mem,
              (Lines{"lg3", "ly4", "lc7", "lt2", "pl", "0 0 1 0", "1 0 1 1", "#", "lg1", "ly2"}));
}

// The order under test; Scanned below gives the reference from the same two tables, so the results
// can be compared step by step.
std::vector<CurveLineStep> Grouped(const TJGdata& d) {
    return CurveLineSteps(d.EntNo, d.EntLine);
}
std::vector<CurveLineStep> Scanned(const TJGdata& d) {
    return CurveLineStepsByScan(d.EntNo, d.EntLine);
}

TEST(CurveLineOrder, LookAheadPositions) {
    TJGdata d;
    for (int i = 0; i < 4; ++i) d.A_Line(i, 0, i, 1);
    d.A_Circle(0, 0, 1);
    d.EntLine[0].CrvNo = 1;
    d.EntLine[1].CrvNo = 2;
    d.EntLine[3].CrvNo = 1;
    const std::vector<CurveLineStep> expected = {{1, 0, 2}, {1, 3, 6}, {2, 1, 6}};
    EXPECT_EQ(Grouped(d), expected);
    EXPECT_EQ(Scanned(d), expected);
}

// The grouped order must be the plain scan's, step for step, on any mix of entities.
TEST(CurveLineOrder, GroupedEqualsPlainScanOnRandomDrawings) {
    std::mt19937 random(513);
    for (int round = 0; round < 200; ++round) {
        TJGdata d;
        // From 0 to 59 entities, so empty drawings are tested too, with 1 to 8 curve numbers to
        // share among the lines.
        const int entities = static_cast<int>(random() % 60);
        const int curves = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < entities; ++i) {
            switch (random() % 4) {
                case 0:
                    d.A_Circle(0, 0, 1);
                    break;
                case 1:
                    // Adds an entry without adding a line. Its index may lie beyond the table,
                    // since there are at most 59 lines, or name a line that another entry also
                    // names; both orders must treat it alike.
                    d.EntNo.push_back({kLine, static_cast<int32_t>(random() % 200)});
                    break;
                default: {
                    d.A_Line(0, 0, 1, 1);
                    // Gives numbers from -1 up to curves: with 3 curves the remainder is 0 to 4
                    // and the result -1 to 3, so lines outside any curve occur as well. The cast
                    // comes before the subtraction to keep the result signed.
                    d.EntLine.back().CrvNo = static_cast<int32_t>(random() % (curves + 2)) - 1;
                }
            }
        }
        // Stops at the first difference and names the round, which the fixed seed makes
        // repeatable.
        ASSERT_EQ(Grouped(d), Scanned(d)) << "round " << round;
    }
}

}  // namespace
}  // namespace g513
