// SPDX-License-Identifier: MIT
// Round trip of whole selections on generated drawings that hold every kind of element, with
// varied attributes and a share of degenerate elements, in UTF-8 and in the ANSI code page.
#include <gtest/gtest.h>

#include "bench/drawing_generator.h"
#include "exchange/roundtrip_check.h"
#include "platform/platform.h"
#include "support/files.h"

namespace g513 {
namespace {

bench::DrawingOptions EveryKind(uint64_t seed) {
    bench::DrawingOptions o;
    o.seed = seed;
    o.lines = 40;
    o.circles = 20;
    o.arcs = 20;
    o.curves = 30;
    o.texts = 30;
    o.points = 15;
    o.marks = 15;
    o.dimensions = 20;
    o.blocks = 5;
    o.solids = 70;
    o.varied = true;
    o.degenerate_share = 0.1;
    o.utf8_mark = true;
    return o;
}

TEST(RoundTrip, GeneratedDrawingsInUtf8) {
    testing::ScratchFolder dir;
    std::set<int32_t> kinds;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const std::string input = dir.File("input.txt");
        testing::WriteBytes(input, bench::GenerateDrawing(EveryKind(seed)));
        kinds.merge(testing::CheckRoundTrip(input, dir.File("JWC_TEMP.TXT")));
    }
    EXPECT_EQ(kinds.size(), 15u) << "the drawings should hold every kind of element";
}

// The same drawings without the mark, their Japanese texts in the ANSI code page.
TEST(RoundTrip, GeneratedDrawingsInTheAnsiCodePage) {
    testing::ScratchFolder dir;
    for (uint64_t seed = 100; seed <= 110; ++seed) {
        SCOPED_TRACE(seed);
        const std::string utf8 = bench::GenerateDrawing(EveryKind(seed)).substr(3);
        const std::string input = dir.File("input.txt");
        testing::WriteBytes(input, platform::Utf8ToAnsi(utf8));
        testing::CheckRoundTrip(input, dir.File("JWC_TEMP.TXT"));
    }
}

}  // namespace
}  // namespace g513
