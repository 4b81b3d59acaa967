// SPDX-License-Identifier: MIT
// The seeded drawing generator, read back by the reader: exact counts, the same bytes for the
// same seed, and the same entities with or without the UTF-8 mark.
#include <gtest/gtest.h>

#include "bench/drawing_generator.h"
#include "exchange/jgdata.h"
#include "support/files.h"

namespace g513 {
namespace {

// The drawing goes through a real file, so OpenTempFile is tested along with the parser. EXPECT_EQ
// is used because the fatal ASSERT_ macros need a function returning void. Each call uses the same
// file name in dir, so a second drawing takes the place of the first.
TJGdata ReadGenerated(const bench::DrawingOptions& o, testing::ScratchFolder& dir) {
    const std::string file = dir.File("JWC_TEMP.TXT");
    testing::WriteBytes(file, bench::GenerateDrawing(o));
    TJGdata jg;
    EXPECT_EQ(jg.OpenTempFile(file), platform::ReadResult::ok);
    return jg;
}

TEST(GeneratedDrawing, ReadsWithTheRequestedCounts) {
    testing::ScratchFolder dir;
    bench::DrawingOptions o;
    o.seed = 7;
    o.lines = 700;
    o.circles = 150;
    o.arcs = 120;
    o.attribute_every = 10;
    o.extent = 50;
    const TJGdata jg = ReadGenerated(o, dir);
    EXPECT_EQ(jg.EntLineN(), 700);
    EXPECT_EQ(jg.EntCircN(), 150);
    EXPECT_EQ(jg.EntArcN(), 120);
    // The common list holds one entry per entity: 700 + 150 + 120 = 970.
    EXPECT_EQ(jg.EntN(), 970);
    EXPECT_FALSE(jg.MojiCode);
    for (const TEntLine& l : jg.EntLine) {
        EXPECT_TRUE(l.x1 >= 0 && l.x1 < 50 && l.y2 >= 0 && l.y2 < 50);
    }
    // Colour 1 is the default, so at least one line with another colour shows that the generated
    // attribute lines took effect. A single line proves nothing, hence the result is gathered over
    // all of them.
    bool attributes_changed = false;
    for (const TEntLine& l : jg.EntLine) attributes_changed |= l.att.Col != 1;
    EXPECT_TRUE(attributes_changed);
}

TEST(GeneratedDrawing, SameSeedSameBytes) {
    bench::DrawingOptions o;
    o.lines = 50;
    o.circles = 5;
    o.arcs = 5;
    const std::string a = bench::GenerateDrawing(o);
    EXPECT_EQ(a, bench::GenerateDrawing(o));
    // The two texts above use the default seed; only the seed changes here, so a difference must
    // come from it.
    o.seed = 2;
    EXPECT_NE(a, bench::GenerateDrawing(o));
}

TEST(GeneratedDrawing, MarkChangesTheEncodingNotTheEntities) {
    testing::ScratchFolder dir;
    bench::DrawingOptions o;
    o.lines = 40;
    o.arcs = 10;
    // The result is a complete object in memory, so it stays valid when the marked drawing is
    // written to the same file.
    const TJGdata plain = ReadGenerated(o, dir);
    o.utf8_mark = true;
    const TJGdata marked = ReadGenerated(o, dir);
    EXPECT_TRUE(marked.MojiCode);
    EXPECT_EQ(marked.LGrpName[0], "外形");
    // Equal counts are required before the loop, which indexes both lists with the same i.
    ASSERT_EQ(marked.EntLineN(), plain.EntLineN());
    for (int32_t i = 0; i < plain.EntLineN(); ++i) {
        EXPECT_EQ(marked.EntLine[i].x1, plain.EntLine[i].x1);
        EXPECT_EQ(marked.EntLine[i].y2, plain.EntLine[i].y2);
    }
    ASSERT_EQ(marked.EntArcN(), 10);
    EXPECT_EQ(marked.EntArc[9].ka, plain.EntArc[9].ka);
}

TEST(GeneratedDrawing, OtherKindsReadWithTheRequestedCounts) {
    testing::ScratchFolder dir;
    bench::DrawingOptions o;
    o.seed = 11;
    o.lines = 5;
    o.curves = 7;
    o.texts = 8;
    o.points = 3;
    o.marks = 4;
    o.dimensions = 6;
    o.blocks = 2;
    o.solids = 30;
    o.varied = true;
    const TJGdata jg = ReadGenerated(o, dir);
    // The running curve number starts at 0, so after reading it equals the number of curves.
    EXPECT_EQ(jg.w_CrvNo, 7);
    EXPECT_EQ(jg.EntText.size(), 8u);
    EXPECT_EQ(jg.EntPnt.size(), 3u);
    EXPECT_EQ(jg.EntMark.size(), 4u);
    EXPECT_EQ(jg.EntDim.size(), 6u);
    EXPECT_EQ(jg.EntBlk.size(), 2u);
    // Which kind each solid gets is left to the generator; only the sum over the seven lists is
    // fixed.
    EXPECT_EQ(jg.EntSld2.size() + jg.EntSld3.size() + jg.EntSld4.size() + jg.EntSldC.size() +
                  jg.EntSldE.size() + jg.EntSldO.size() + jg.EntSldG.size(),
              30u);
    int32_t curve_lines = 0;
    // Curve segments are stored among the ordinary lines and carry a curve number above 0.
    // Subtracting them leaves the 5 lines that were asked for.
    for (const TEntLine& l : jg.EntLine) curve_lines += l.CrvNo > 0;
    EXPECT_EQ(jg.EntLineN() - curve_lines, 5);
}

}  // namespace
}  // namespace g513
