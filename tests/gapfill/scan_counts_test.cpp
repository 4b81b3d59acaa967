// SPDX-License-Identifier: MIT
// The indexed search's count of its ellipse scans, on drawings whose every scan can be told by
// hand: which pairs are scanned, which scans offer a crossing within an end's window, and which
// ends take a crossing.
#include <gtest/gtest.h>

#include "drawing.h"
#include "gapfill/pass.h"

namespace g513 {
namespace {

using testing::AddArc;
using testing::AddCircle;
using testing::AddLine;

ScanCounts CountScans(const TJGdata& JG, double shortest, double longest) {
    const ElementTables tables{JG.EntLine, JG.EntCirc, JG.EntArc};
    ScanCounts counts;
    MakeGapSearch(SearchAlgorithm::indexed, tables, GapBounds{shortest, longest})
        ->SearchEveryEnd({}, &counts);
    return counts;
}

// The quarter of the ellipse about the origin with semi-axes 1 and 0.5, from (1, 0) to (0, 0.5);
// the line's end (0, 0.9) is the second end's target, at 0.4.
void AddArcWithLine(TJGdata& JG) {
    AddArc(JG, 0, 0, 1, 0, 90, 0.5);
    AddLine(JG, 0, 0.9, 0, 2);
}

TEST(ScanCounts, CountEveryScanItsOffersAndTheEndsCrossingsWin) {
    struct Case {
        const char* name;
        void (*add)(TJGdata&);
        ScanCounts expected;
    };
    const Case cases[] = {
        // Crosses the ellipse 0.6 from (1, 0): the first end's target.
        {"crossing_won", [](TJGdata& JG) { AddCircle(JG, 1, 0, 0.6); }, {1, 1, 1}},
        // Crosses it 0.196 from (1, 0), nearer than the shortest gap, and 0.98 from (0, 0.5),
        // whose search, with its target at 0.4, never comes near this circle: scanned for the
        // first end, offering neither.
        {"crossing_too_near", [](TJGdata& JG) { AddCircle(JG, 1.1, 0, 0.25); }, {1, 0, 0}},
        // Inside the ellipse's inscribed circle: no crossing, and no scan to show it.
        {"circle_inside", [](TJGdata& JG) { AddCircle(JG, 0, 0, 0.2); }, {0, 0, 0}},
        // All three: each scan counted once, though both ends may look at its curve.
        {"all_three",
         [](TJGdata& JG) {
             AddCircle(JG, 1, 0, 0.6);
             AddCircle(JG, 1.1, 0, 0.25);
             AddCircle(JG, 0, 0, 0.2);
         },
         {2, 1, 1}},
        // A closed arc of the first circle's shape crossed like it.
        {"closed_arc_won", [](TJGdata& JG) { AddArc(JG, 1, 0, 0.6, 0, 360); }, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TJGdata JG;
        AddArcWithLine(JG);
        c.add(JG);
        const ScanCounts counts = CountScans(JG, 0.3, 1);
        EXPECT_EQ(counts.scans, c.expected.scans);
        EXPECT_EQ(counts.offering, c.expected.offering);
        EXPECT_EQ(counts.won, c.expected.won);
    }
}

// An arc too flat for the index (flatness 1e-40: the segment from (-1, 0) to (1, 0)) is searched
// in the literal order, which counts alike: the circle crosses it at (0.4, 0), 0.6 from the
// first end and 0.4 from the second, nearer than the line's end: one scan, offering, won by both.
TEST(ScanCounts, TheLiteralOrderOfAnArcTheIndexCannotServeCountsAlike) {
    TJGdata JG;
    AddArc(JG, 0, 0, 1, 0, 90, 1e-40);
    AddLine(JG, 0, 0.9, 0, 2);
    AddCircle(JG, 1, 0, 0.6);
    EXPECT_EQ(CountScans(JG, 0.3, 1), (ScanCounts{1, 1, 2}));
}

// Ends of lines cross curves without an ellipse scan, and an arc without curves scans nothing.
TEST(ScanCounts, LinesAndArcsWithoutCurvesScanNothing) {
    TJGdata JG;
    AddArcWithLine(JG);
    AddLine(JG, 0.5, -1, 0.5, 1);
    EXPECT_EQ(CountScans(JG, 0.3, 1), ScanCounts{});
}

// The pass reports the counts of the indexed search, and none for the reference search, which
// does not count.
TEST(ScanCounts, ThePassReportsTheIndexedSearchsCounts) {
    for (const SearchAlgorithm algorithm : {SearchAlgorithm::indexed, SearchAlgorithm::reference}) {
        TJGdata JG;
        AddArcWithLine(JG);
        AddCircle(JG, 1, 0, 0.6);
        CandidateList candidates;
        const PassReport report =
            BuildGapFillResponse(JG, GapBounds{0.3, 1}, candidates, {}, algorithm);
        if (algorithm == SearchAlgorithm::indexed) {
            ASSERT_TRUE(report.scans.has_value());
            EXPECT_EQ(*report.scans, (ScanCounts{1, 1, 1}));
        } else {
            EXPECT_FALSE(report.scans.has_value());
        }
    }
}

}  // namespace
}  // namespace g513
