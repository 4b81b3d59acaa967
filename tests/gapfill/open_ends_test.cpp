// SPDX-License-Identifier: MIT
// The ends a run leaves open: the rule on small drawings (what touches an end and what does
// not, the boundary at the shortest gap), and the indexed finding against the all-pairs one on
// generated drawings, drawings with unusable values and the real drawings, after real passes.
#include "gapfill/open_ends/open_ends.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "bench/tricky_drawing.h"
#include "bench/worst_case_drawing.h"
#include "drawing.h"
#include "gapfill/arc_sweep.h"
#include "gapfill/pass.h"
#include "geometry/curve_distance.h"
#include "geometry/plane.h"

namespace g513 {
namespace {

using testing::AddArc;
using testing::AddCircle;
using testing::AddLine;

namespace fs = std::filesystem;

// "L0.0" is the start of line 0, "A2.1" the end of arc 2.
std::vector<std::string> Names(const std::vector<OpenEnd>& ends) {
    std::vector<std::string> names;
    for (const OpenEnd& e : ends) {
        std::string name(e.owner == EndOwner::line ? "L" : "A");
        name += std::to_string(e.index) + "." + std::to_string(e.end);
        names.push_back(name);
    }
    return names;
}

ElementTables TablesOf(const TJGdata& JG) {
    return {JG.EntLine, JG.EntCirc, JG.EntArc};
}

struct Drawing {
    TJGdata JG;
    CandidateList segments;
};

TEST(OpenEnds, WhatTouchesAnEndAndWhatDoesNot) {
    struct Case {
        const char* what;
        Drawing drawing;
        std::vector<std::string> open;
    };
    std::vector<Case> cases;
    {
        Drawing d;
        AddLine(d.JG, 0, 0, 10, 0);
        AddLine(d.JG, 10, 0, 10, 10);
        cases.push_back({"an end touching another end", d, {"L0.0", "L1.1"}});
    }
    {
        Drawing d;
        AddLine(d.JG, 0, 0, 10, 0);
        AddLine(d.JG, 5, 0, 5, 5);
        cases.push_back({"an end on another line's interior", d, {"L0.0", "L0.1", "L1.1"}});
    }
    {
        Drawing d;
        AddLine(d.JG, 0, 0, 10, 0);
        AddCircle(d.JG, 13, 0, 3, kAttrNotTarget);  // never a target, but there all the same
        cases.push_back({"an end on a circle", d, {"L0.0"}});
    }
    {
        Drawing d;
        const double on = 10 * std::sqrt(0.5);
        AddArc(d.JG, 0, 0, 10, 0, 90);
        AddLine(d.JG, on, on, 20, 20);  // from the arc's middle
        AddLine(d.JG, -10, 0, -20, 0);  // from the circle the arc is part of, not the arc
        cases.push_back({"an end on an open arc's interior, one beside the arc",
                         d,
                         {"L0.1", "L1.0", "L1.1", "A0.0", "A0.1"}});
    }
    {
        Drawing d;
        double x = 0, y = 0;
        ArcPointAt(3, 4, 10, 0.3, 35, 200, x, y);
        AddArc(d.JG, 3, 4, 10, 150, 250, 0.3, 35);
        AddLine(d.JG, x, y, x + 5, y + 5);
        AddArc(d.JG, 50, 50, 4, 0, 360, 0.5, 10);  // closed: no ends of its own
        ArcPointAt(50, 50, 4, 0.5, 10, 123, x, y);
        AddLine(d.JG, x, y, x - 1, y - 7);
        cases.push_back({"ends on a flattened, tilted arc and on a closed one",
                         d,
                         {"L0.1", "L1.1", "A0.0", "A0.1"}});
    }
    {
        Drawing d;
        AddLine(d.JG, 0, 0, 10, 0);
        AddLine(d.JG, 10.5, 0, 20, 0);
        d.segments.push_back({10, 0, 10.5, 0});
        cases.push_back({"ends that got a segment", d, {"L0.0", "L1.1"}});
    }
    {
        Drawing d;
        AddLine(d.JG, 0, 0, 10, 0);
        AddLine(d.JG, 3, 3, 3, 3);  // no length: its own ends do not close each other
        cases.push_back({"ends alone", d, {"L0.0", "L0.1", "L1.0", "L1.1"}});
    }
    {
        Drawing d;
        AddLine(d.JG, 0, 0, 10, 0);
        AddLine(d.JG, 10, 0, 10, 10);
        AddLine(d.JG, 10, 10, 0, 10);
        AddLine(d.JG, 0, 10, 0, 0);
        cases.push_back({"a closed loop of lines", d, {}});
    }
    {
        Drawing d;
        AddLine(d.JG, 0, 0, 10, 0);
        AddLine(d.JG, 2, 0.5, 2, 9);            // 0.5 off the line: the shortest gap
        AddLine(d.JG, 4, 0.5 + 0.5e-12, 4, 9);  // within the slack
        AddLine(d.JG, 6, 0.5 + 2e-12, 6, 9);    // beyond it
        AddLine(d.JG, 8, std::nan(""), 8, 9);   // no point: not listed
        AddLine(d.JG, 0, 9, std::numeric_limits<double>::infinity(), 9);  // touches nothing
        cases.push_back({"the boundary at the shortest gap, and values that are no points",
                         d,
                         {"L0.0", "L0.1", "L1.1", "L2.1", "L3.0", "L3.1", "L4.1", "L5.0"}});
    }
    for (const Case& c : cases) {
        const Drawing& d = c.drawing;
        EXPECT_EQ(Names(FindOpenEnds(TablesOf(d.JG), d.segments, {0.5, 1})), c.open) << c.what;
        EXPECT_EQ(Names(ReferenceOpenEnds(TablesOf(d.JG), d.segments, {0.5, 1})), c.open) << c.what;
        EXPECT_EQ(CountOpenEnds(TablesOf(d.JG), d.segments, {0.5, 1}), c.open.size()) << c.what;
    }
}

TEST(OpenEnds, EachEndComesWithItsPoint) {
    TJGdata JG;
    AddLine(JG, 1, 2, 3, 4);
    AddArc(JG, 0, 0, 10, 0, 90);
    const std::vector<OpenEnd> ends = FindOpenEnds(TablesOf(JG), {}, {1e-6, 1});
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_EQ(ends[1].x, 3);
    EXPECT_EQ(ends[1].y, 4);
    EXPECT_NEAR(ends[3].x, 0, 1e-13);
    EXPECT_NEAR(ends[3].y, 10, 1e-13);
}

// Ends placed about the shortest gap away from flattened, tilted arcs, inside and outside them,
// beside their middles and beyond their ends: each is open exactly when the arc's distance says
// so, whatever the quick rejections and the boxes do.
TEST(OpenEnds, AnEndNearAnArcIsOpenExactlyWhenItsDistanceSaysSo) {
    constexpr double kLl1 = 1e-3;
    int touching = 0, apart = 0;
    for (int i = 0; i < 400; ++i) {
        const double cx = (i % 7) * 1e3 - 3e3, cy = (i % 5) * 37.5, r = 0.5 + (i % 11) * 3.25;
        const double he = 0.05 + (i % 13) * 0.2, ka = i * 17.0, sa = i * 29.0;
        const int span = 40 + i % 300;
        const double ea = sa + span;
        double x = 0, y = 0;
        ArcPointAt(cx, cy, r, he, ka, sa - 20 + (i * 7) % (span + 40), x, y);
        const double off = kLl1 * (0.98 + (i % 5) * 0.01), dir = i * 0.7;
        x += off * std::cos(dir);
        y += off * std::sin(dir);
        TJGdata JG;
        AddArc(JG, cx, cy, r, sa, ea, he, ka);
        AddLine(JG, x, y, x + 1e4, y + 1e4);
        const double sweep = ArcSweep(sa, ea);
        const bool near = PointArcDistance({x, y}, {cx, cy}, r, he, ka, NormalizeDeg(sa),
                                           sweep == 0 ? 360 : sweep) <= kLl1 + 1e-12;
        const std::vector<std::string> open = Names(FindOpenEnds(TablesOf(JG), {}, {kLl1, 1}));
        const bool listed = !open.empty() && open.front() == "L0.0";
        EXPECT_EQ(listed, !near) << "arc " << i;
        (near ? touching : apart) += 1;
    }
    EXPECT_GT(touching, 50);
    EXPECT_GT(apart, 50);
}

bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Empty when both findings agree, end for end; otherwise what differs.
std::string Difference(const TJGdata& drawing, double ll1, double ll2) {
    TJGdata JG = drawing;
    JG.S_Init();
    CandidateList sl, written;
    BuildGapFillResponse(JG, {ll1, ll2}, sl, nullptr, SearchAlgorithm::indexed, &written);
    const std::vector<OpenEnd> fast = FindOpenEnds(TablesOf(JG), written, {ll1, ll2});
    const std::vector<OpenEnd> slow = ReferenceOpenEnds(TablesOf(JG), written, {ll1, ll2});
    std::ostringstream why;
    why.precision(17);
    if (const size_t counted = CountOpenEnds(TablesOf(JG), written, {ll1, ll2});
        counted != fast.size()) {
        why << counted << " open ends counted vs " << fast.size() << " listed";
        return why.str();
    }
    if (fast.size() != slow.size()) {
        why << fast.size() << " open ends vs " << slow.size() << " by all pairs";
        return why.str();
    }
    for (size_t i = 0; i < fast.size(); ++i) {
        const OpenEnd &a = fast[i], &b = slow[i];
        if (a.owner != b.owner || a.index != b.index || a.end != b.end || !SameBits(a.x, b.x) ||
            !SameBits(a.y, b.y)) {
            why << "open end " << i << " differs";
            return why.str();
        }
    }
    return {};
}

TEST(OpenEnds, IndexedFindingAgreesWithAllPairsOnGeneratedDrawings) {
    int compared = 0;
    for (int seed = 0; seed < 200; ++seed) {
        TJGdata drawing;
        bench::FillTrickyDrawing(drawing, seed);
        for (const auto& [ll1, ll2] : bench::TrickyBounds(drawing, seed)) {
            EXPECT_EQ(Difference(drawing, ll1, ll2), "")
                << "seed " << seed << ", bounds " << ll1 << " .. " << ll2;
            ++compared;
        }
    }
    std::cout << "compared " << compared << " runs\n";
}

// The shapes that crowd an index of boxes: stars and stacks far beyond what a cell of the grid
// takes, circles and arcs about one centre whose boxes all hold the ends, copies of one circle
// or arc; varied (moved, elements drawn twice or excluded), with the shortest gap at the
// shape's own bound and at the default.
TEST(OpenEnds, IndexedFindingAgreesWithAllPairsOnTheWorstShapes) {
    for (const bench::WorstCase& c : bench::WorstCases()) {
        for (uint32_t variant = 0; variant < 3; ++variant) {
            TJGdata drawing;
            bench::FillWorstCase(drawing, c.shape, 400, variant);
            for (const auto& [ll1, ll2] :
                 std::vector<std::pair<double, double>>{{c.ll1, c.ll2}, {1e-6, 1}}) {
                EXPECT_EQ(Difference(drawing, ll1, ll2), "")
                    << c.name << ", variant " << variant << ", bounds " << ll1 << " .. " << ll2;
            }
        }
    }
}

// Copies drawn one after the other stand in the index by their first two; here they share
// crowded cells with other elements, a copy of the same shape stands apart from its run, runs
// of two and of many are broken by a different element, and the only thing that touches some
// ends is a copy of their own element.
TEST(OpenEnds, IndexedFindingAgreesWithAllPairsWhereCopiesRunTogether) {
    TJGdata drawing;
    auto copies = [&](int n, double x1, double y1, double x2, double y2) {
        for (int k = 0; k < n; ++k) AddLine(drawing, x1, y1, x2, y2);
    };
    for (int k = 0; k < 80; ++k) AddCircle(drawing, 0, 0, 10);
    for (int k = 0; k < 120; ++k) {
        const double a = k * 0.05, inner = k % 2 ? 10 : 10.3;
        AddLine(drawing, inner * std::cos(a), inner * std::sin(a), 11 * std::cos(a),
                11 * std::sin(a));
    }
    copies(3, 5, 5, 6, 5);
    for (int k = 0; k < 60; ++k)
        AddLine(drawing, 5, 5, 5 + std::cos(k * 0.1), 5 - std::sin(k * 0.1));
    copies(2, 20, 20, 21, 20);
    AddLine(drawing, 40, 40, 41, 41);
    copies(2, 20, 20, 21, 20);
    copies(1, 5, 5, 6, 5);
    copies(50, 30, 30, 31, 30);
    AddCircle(drawing, 30, 30, 0.5);
    copies(2, 30, 30, 31, 30);
    for (int k = 0; k < 4; ++k) AddCircle(drawing, 0, 0, 10);
    AddArc(drawing, 50, 50, 2, 0, 90);
    AddArc(drawing, 50, 50, 2, 0, 90);
    AddArc(drawing, 52, 50, 2, 90, 180);
    copies(3, 60, 60, 61, 60);  // touched by nothing but their copies
    copies(2, 70, 60, 71, 60);
    for (const auto& [ll1, ll2] : std::vector<std::pair<double, double>>{{1e-6, 1}, {0.5, 1}}) {
        EXPECT_EQ(Difference(drawing, ll1, ll2), "") << "bounds " << ll1 << " .. " << ll2;
    }
}

TEST(OpenEnds, IndexedFindingAgreesWithAllPairsWhereValuesAreUnusable) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double odd[] = {inf, -inf, nan, 1e200, -1e31, 1e-300, -2};
    for (int seed = 0; seed < 42; ++seed) {
        TJGdata drawing;
        bench::FillTrickyDrawing(drawing, 9000 + seed);
        const double v = odd[seed % std::size(odd)];
        switch (seed / std::size(odd)) {
            case 0:
                if (!drawing.EntLine.empty()) drawing.EntLine[0].x2 = v;
                break;
            case 1:
                if (!drawing.EntCirc.empty()) drawing.EntCirc.back().cr = v;
                break;
            case 2:
                if (!drawing.EntArc.empty()) drawing.EntArc[0].he = v;
                break;
            case 3:
                if (!drawing.EntArc.empty()) drawing.EntArc.back().cy = v;
                break;
            case 4:
                if (!drawing.EntArc.empty()) drawing.EntArc[0].ka = v;
                break;
            default:
                if (!drawing.EntArc.empty()) drawing.EntArc[0].sa = v;
                break;
        }
        EXPECT_EQ(Difference(drawing, 1e-6, 1), "") << "seed " << seed << ", value " << v;
    }
}

TEST(OpenEnds, IndexedFindingAgreesWithAllPairsOnTheRealDrawings) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(G513_CORPUS_DIR)) {
        if (entry.path().extension() != ".txt") continue;
        TJGdata drawing;
        ASSERT_EQ(drawing.OpenTempFile(entry.path().string()), platform::ReadResult::ok);
        ++files;
        for (const auto& [ll1, ll2] :
             std::vector<std::pair<double, double>>{{1e-6, 1}, {0.1, 5}, {1e-10, 1e-9}}) {
            EXPECT_EQ(Difference(drawing, ll1, ll2), "")
                << entry.path().filename() << ", bounds " << ll1 << " .. " << ll2;
        }
    }
    EXPECT_GT(files, 0) << "no drawings in " << G513_CORPUS_DIR;
}

}  // namespace
}  // namespace g513
