// SPDX-License-Identifier: MIT
// The DXF reader on the hand-made fixtures: what each pins down beyond the elements that the
// comparison with ezdxf checks (the start of a clockwise bulge's arc, the counts of what was
// left out and why, the layers and their names, the header), and the recognition of a file by
// its first bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dxf/dxf_fixtures.h"
#include "dxf/groups.h"
#include "geometry/plane.h"
#include "support/files.h"

namespace g513 {
namespace {

using dxf::Drawing;
using testing::DxfFixture;
using testing::ReadBytes;
using testing::ReadDrawing;

Drawing Fixture(const std::string& name, const dxf::ReadOptions& options = {}) {
    return ReadDrawing(ReadBytes(DxfFixture(name)), options);
}

uint64_t NotConsidered(const Drawing& d, const std::string& kind) {
    for (const auto& [name, count] : d.not_considered) {
        if (name == kind) return count;
    }
    return 0;
}

void ExpectArcPoint(const TEntArc& a, double phi, double x, double y) {
    double px = 0, py = 0;
    ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, phi, px, py);
    EXPECT_NEAR(px, x, 1e-12);
    EXPECT_NEAR(py, y, 1e-12);
}

TEST(DxfReader, AClockwiseBulgeStartsItsArcAtTheSegmentsSecondPoint) {
    const Drawing d = Fixture("clockwise_bulge.dxf");
    ASSERT_EQ(d.elements.arcs.size(), 3u);
    // (10, 0) to (20, 0), clockwise: counter-clockwise from (20, 0) to (10, 0).
    const TEntArc& clockwise = d.elements.arcs[0];
    ExpectArcPoint(clockwise, clockwise.sa, 20, 0);
    ExpectArcPoint(clockwise, clockwise.ea, 10, 0);
    EXPECT_LT(clockwise.cy, 0);
    // (20, 0) to (30, 10), counter-clockwise: from the first point.
    const TEntArc& counter = d.elements.arcs[1];
    ExpectArcPoint(counter, counter.sa, 20, 0);
    ExpectArcPoint(counter, counter.ea, 30, 10);
    // The closed polyline's half circle from (50, 10) to (40, 10), clockwise.
    const TEntArc& half = d.elements.arcs[2];
    ExpectArcPoint(half, half.sa, 40, 10);
    ExpectArcPoint(half, half.ea, 50, 10);
    // 2 + 3 straight segments and the two lines; the closed polyline's closing segment is one.
    EXPECT_EQ(d.elements.lines.size(), 7u);
}

TEST(DxfReader, WhatIsLeftOutIsCountedByWhy) {
    const Drawing frozen = Fixture("frozen_layer.dxf");
    // The lines on SKETCH (off) and ICE (frozen), the invisible line, the layer-0 line of the
    // insert on SKETCH, and the insert on ICE whole.
    EXPECT_EQ(frozen.hidden, 5u);
    EXPECT_EQ(frozen.elements.lines.size(), 7u);

    const Drawing tilted = Fixture("downward_extrusion.dxf");
    EXPECT_EQ(tilted.out_of_plane, 1u);
    EXPECT_EQ(tilted.elements.circles.size(), 1u);

    const Drawing real = Fixture("librecad/elektro_relay__tn_3ph.dxf");
    EXPECT_EQ(NotConsidered(real, "HATCH"), 7u);
    EXPECT_EQ(real.hidden + real.out_of_plane + real.outside_layers, 0u);
}

TEST(DxfReader, PaperSpaceIsNeitherReadNorCounted) {
    const Drawing d = Fixture("paper_space_ignored.dxf");
    EXPECT_EQ(d.elements.lines.size(), 3u);
    EXPECT_TRUE(d.elements.circles.empty());
    EXPECT_TRUE(d.not_considered.empty());
}

TEST(DxfReader, LayersAreDecodedFromTheCodePageAndTheirEscapes) {
    const Drawing all = Fixture("layer_names_code_page.dxf");
    std::vector<std::string> names;
    for (const dxf::LayerInfo& layer : all.layers) names.push_back(layer.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "\xE5\xA3\x81"), names.end());  // 壁
    EXPECT_NE(std::find(names.begin(), names.end(), "\xE5\xBA\xA7"), names.end());  // 座
    dxf::ReadOptions walls;
    walls.layers = {"\xE5\xA3\x81"};
    const Drawing some = Fixture("layer_names_code_page.dxf", walls);
    EXPECT_EQ(some.elements.lines.size(), 2u);
    EXPECT_EQ(some.outside_layers, 2u);
}

TEST(DxfReader, LayerZeroInABlockTakesTheLayerOfItsInsert) {
    dxf::ReadOptions parts;
    parts.layers = {"parts"};  // any case
    const Drawing d = Fixture("nested_blocks.dxf", parts);
    // Every element of the plates (on layer 0 in their blocks) comes from inserts on PARTS.
    EXPECT_EQ(d.elements.Count(), Fixture("nested_blocks.dxf").elements.Count());
    EXPECT_EQ(d.outside_layers, 0u);
}

TEST(DxfReader, HeaderValuesAfterAnEarlyEndOfTheHeaderAreRead) {
    // An old writer closed the header after $HANDSEED and wrote its other variables after it.
    const Drawing d = Fixture("librecad/misc__tux.dxf");
    EXPECT_EQ(d.version, "AC1015");
    EXPECT_EQ(d.insunits, 0);
    EXPECT_EQ(d.elements.arcs.size(), 87u);
}

TEST(DxfReader, LineBreaksAndHandlesOfTheFileAreNoted) {
    EXPECT_EQ(Fixture("crlf_line_ends.dxf").plan.line_break, "\r\n");
    const Drawing r12 = Fixture("r12_without_handles.dxf");
    EXPECT_EQ(r12.plan.line_break, "\n");
    EXPECT_FALSE(r12.plan.handles);
    const Drawing r2000 = Fixture("clockwise_bulge.dxf");
    EXPECT_TRUE(r2000.plan.handles && r2000.plan.subclass_markers);
    // $HANDSEED is 30, and no handle of the file reaches it.
    EXPECT_EQ(r2000.plan.first_free_handle, 0x30u);
}

TEST(DxfReader, AFileIsRecognisedByItsStart) {
    using dxf::FileKind;
    const struct {
        const char* start;
        FileKind kind;
    } cases[] = {
        {"  0\nSECTION\n  2\nHEADER\n", FileKind::ascii_dxf},
        {"0\r\nSECTION\r\n", FileKind::ascii_dxf},
        {"\xEF\xBB\xBF  0\nSECTION\n", FileKind::ascii_dxf},
        {"\n  \n999\ndxfrw 0.5.11\n999\nmore\n0\nSECTION\n", FileKind::ascii_dxf},
        {"0\nSECTIONS\n", FileKind::other},
        {"  0\nLINE\n", FileKind::other},
        {"AutoCAD Binary DXF\r\n\x1a", FileKind::binary_dxf},
        {"AC1032\0\0\0", FileKind::dwg},
        {"lg0\r\n0 0 10 0\r\n", FileKind::other},
        {"", FileKind::other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dxf::KindOfFile(c.start), c.kind) << c.start;
    }
}

TEST(DxfReader, NumbersAreWrittenToReadBackTheSame) {
    for (const double v : {0.0, 10.0, -2.5, 0.1 + 0.2, 1e21, 1.5e-7, -1234567.8912345678}) {
        const std::string text = dxf::RealText(v);
        EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text;
        EXPECT_EQ(dxf::RealValue(text, 1), v) << text;
    }
    EXPECT_EQ(dxf::RealText(10), "10.0");
    EXPECT_EQ(dxf::RealText(1e21), "1.0e+21");
}

}  // namespace
}  // namespace g513
