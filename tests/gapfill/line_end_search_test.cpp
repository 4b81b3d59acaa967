// SPDX-License-Identifier: MIT
// The search from the ends of a line: bounds with their slack, the nearest-wins rule and its
// ties, the kinds of target, excluded targets and the traps of angle conversion. Every search
// kind must pass these.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "drawing.h"
#include "geometry/plane.h"

namespace g513 {
namespace {

using testing::AddArc;
using testing::AddCircle;
using testing::AddLine;
using testing::SearchRun;

class LineEndSearch : public ::testing::TestWithParam<SearchAlgorithm> {
  protected:
    // Searches every end with the bounds, then hands over the segments of line `index`.
    bool Find(int32_t index, double ll1, double ll2) {
        return run.FindLineEndGaps(GetParam(), ll1, ll2, index);
    }
    void ExpectSegments(const CandidateList& expected) {
        ASSERT_EQ(run.sl.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(run.sl[i].x1, expected[i].x1) << i;
            EXPECT_EQ(run.sl[i].y1, expected[i].y1) << i;
            EXPECT_EQ(run.sl[i].x2, expected[i].x2) << i;
            EXPECT_EQ(run.sl[i].y2, expected[i].y2) << i;
            EXPECT_EQ(run.sl[i].mode, 0);
        }
    }
    SearchRun run;
};

TEST_P(LineEndSearch, FindsTheGapBetweenTwoLinesOnceFromBothSides) {
    AddLine(run.JG, 0, 0, 10, 0);
    AddLine(run.JG, 10.5, 0, 20, 0);
    run.Search(GetParam(), 0.1, 1);
    EXPECT_TRUE(run.HandOverLine(0));
    ExpectSegments({{10, 0, 10.5, 0}});
    EXPECT_TRUE(run.HandOverLine(1));  // the same segment reversed: still a hit
    ExpectSegments({{10, 0, 10.5, 0}});
}

// The end (0, 0) of the line from (-10, 0); the target is the start of a vertical line at
// (d, 0), so the distance is exactly d.
struct BoundCase {
    double ll1, ll2, d;
    bool accepted;
};

class LineEndBounds : public ::testing::TestWithParam<std::tuple<SearchAlgorithm, BoundCase>> {};

TEST_P(LineEndBounds, HaveSlackOf1e12OnBothSides) {
    const auto [algorithm, c] = GetParam();
    SearchRun run;
    AddLine(run.JG, -10, 0, 0, 0);
    AddLine(run.JG, c.d, 0, c.d, 50);
    const bool hit = run.FindLineEndGaps(algorithm, c.ll1, c.ll2, 0);
    EXPECT_EQ(hit, c.accepted);
    ASSERT_EQ(run.sl.size(), c.accepted ? 1u : 0u);
    if (c.accepted) {
        EXPECT_EQ(run.sl[0].x2, c.d);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Slack, LineEndBounds,
    ::testing::Combine(::testing::Values(SearchAlgorithm::reference, SearchAlgorithm::indexed),
                       ::testing::Values(BoundCase{0.5, 1, 1 + 0.5e-12, true},
                                         BoundCase{0.5, 1, 1 + 2e-12, false},
                                         BoundCase{0.5, 1, 0.5 - 0.5e-12, true},
                                         BoundCase{0.5, 1, 0.5 - 2e-12, false},
                                         BoundCase{0.5, 1, 0.75, true})));

TEST_P(LineEndSearch, EqualDistancesGoToTheFirstOffer) {
    struct Case {
        const char* name;
        void (*build)(TJGdata&);
        T2pField expected;
    };
    const Case cases[] = {
        {"lower line index first",
         [](TJGdata& JG) {
             AddLine(JG, 0, 0.5, 0, 10);
             AddLine(JG, 0, -0.5, 0, -10);
         },
         {0, 0, 0, 0.5}},
        {"lower line index first, swapped",
         [](TJGdata& JG) {
             AddLine(JG, 0, -0.5, 0, -10);
             AddLine(JG, 0, 0.5, 0, 10);
         },
         {0, 0, 0, -0.5}},
        {"start point of a line before its end point",
         [](TJGdata& JG) { AddLine(JG, 0, 0.5, 0, -0.5); },
         {0, 0, 0, 0.5}},
        {"lines before circles",
         [](TJGdata& JG) {
             AddCircle(JG, 2.5, 0, 2);  // crosses the line's extension at (0.5, 0)
             AddLine(JG, 0, -0.5, 0, -10);
         },
         {0, 0, 0, -0.5}},
        {"circles before arcs",
         [](TJGdata& JG) {
             AddArc(JG, 0, 2.5, 2, 200, 340);  // open: only its ends, far away
             AddArc(JG, 2.5, 0, 2, 0, 360);    // closed: crosses at (0.5, 0)
             AddCircle(JG, -2.5, 0, 2);        // crosses at (-0.5, 0)
         },
         {0, 0, -0.5, 0}},
        {"a strictly nearer later offer wins",
         [](TJGdata& JG) {
             AddLine(JG, 0, -0.5, 0, -10);
             AddCircle(JG, 2.3, 0, 2);  // crosses at (0.3, 0)
         },
         {0, 0, 0.3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.Reset();
        AddLine(run.JG, -10, 0, 0, 0);
        c.build(run.JG);
        EXPECT_TRUE(Find(0, 0.1, 1));
        ASSERT_EQ(run.sl.size(), 1u);
        EXPECT_EQ(run.sl[0].x1, 0);
        EXPECT_EQ(run.sl[0].y1, 0);
        EXPECT_NEAR(run.sl[0].x2, c.expected.x2, 1e-12);
        EXPECT_NEAR(run.sl[0].y2, c.expected.y2, 1e-12);
    }
}

TEST_P(LineEndSearch, CircleBeyondTheEndGivesTheNearCrossing) {
    AddLine(run.JG, 0, 0, 10, 0);
    AddCircle(run.JG, 15, 0, 2);
    EXPECT_TRUE(Find(0, 0.1, 5));
    ExpectSegments({{10, 0, 13, 0}});  // 17 from the end and 13, 17 from the start: too far
}

TEST_P(LineEndSearch, CircleAcrossTheLineItselfGivesBothEndsASegment) {
    AddLine(run.JG, 0, 0, 10, 0);
    AddCircle(run.JG, 5, 0, 2);
    EXPECT_TRUE(Find(0, 0.1, 5));
    ExpectSegments({{0, 0, 3, 0}, {10, 0, 7, 0}});
}

TEST_P(LineEndSearch, ClosedArcsAreCrossedAndOpenArcsOfferTheirEnds) {
    struct Case {
        double sa, ea;
        bool closed;
    };
    for (const Case c : {Case{0, 360, true}, Case{10, 370, true}, Case{350, 10, false}}) {
        SCOPED_TRACE(c.sa);
        run.Reset();
        AddLine(run.JG, 0, 0, 10, 0);
        AddArc(run.JG, 15, 0, 2, c.sa, c.ea);
        EXPECT_TRUE(Find(0, 0.1, 8));
        ASSERT_EQ(run.sl.size(), 1u);
        if (c.closed) {
            EXPECT_EQ(run.sl[0].x2, 13);
            EXPECT_EQ(run.sl[0].y2, 0);
        } else {
            EXPECT_NEAR(run.sl[0].x2, 15 + 2 * std::cos(10 * std::numbers::pi / 180), 1e-12);
            EXPECT_NEAR(std::fabs(run.sl[0].y2), 2 * std::sin(10 * std::numbers::pi / 180), 1e-12);
        }
    }
}

TEST_P(LineEndSearch, OpenArcEndsComeFromTheFoldedAngles) {
    // Find a stored start angle whose folded form gives other bits for the arc's end point.
    double sa = 0, folded_x = 0, folded_y = 0;
    for (double candidate = -89; candidate < 0; candidate += 1) {
        double sx = 0, sy = 0;
        ArcPointAt(0, 0, 10, 1, 0, candidate, sx, sy);
        ArcPointAt(0, 0, 10, 1, 0, NormalizeDeg(candidate), folded_x, folded_y);
        if (sx != folded_x || sy != folded_y) {
            sa = candidate;
            break;
        }
    }
    ASSERT_NE(sa, 0) << "no angle shows the difference";
    AddLine(run.JG, folded_x - 0.5, folded_y - 10, folded_x - 0.5, folded_y);
    AddArc(run.JG, 0, 0, 10, sa, sa + 180);
    EXPECT_TRUE(Find(0, 0.1, 1));
    ASSERT_EQ(run.sl.size(), 1u);
    EXPECT_EQ(run.sl[0].x2, folded_x);
    EXPECT_EQ(run.sl[0].y2, folded_y);
}

TEST_P(LineEndSearch, FlattenedClosedArcTiltUsesTheFullPrecisionPi) {
    // A tilt whose conversion with the full pi and with the 15-digit PI crosses at other bits.
    const double x1 = -10, y1 = 0.3, x2 = -3, y2 = 0.3;
    double ka = 0, ex = 0, ey = 0;
    for (double candidate = 1; candidate < 90 && ka == 0; candidate += 1) {
        double ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0, dx = 0, dy = 0;
        LineEllipseCross(x1, y1, x2, y2, 0, 0, 2, 0.5, candidate / 180 * std::numbers::pi, ax, ay,
                         bx, by);
        LineEllipseCross(x1, y1, x2, y2, 0, 0, 2, 0.5, candidate * DegToRad, cx, cy, dx, dy);
        if (bx != dx || by != dy) {
            ka = candidate;
            ex = bx;  // the crossing nearer the end (-3, 0.3)
            ey = by;
        }
    }
    ASSERT_NE(ka, 0) << "no tilt shows the difference";
    AddLine(run.JG, x1, y1, x2, y2);
    AddArc(run.JG, 0, 0, 2, 0, 360, 0.5, ka);
    EXPECT_TRUE(Find(0, 0.1, 5));
    ASSERT_EQ(run.sl.size(), 1u);
    EXPECT_EQ(run.sl[0].x2, ex);
    EXPECT_EQ(run.sl[0].y2, ey);
}

TEST_P(LineEndSearch, ClosedArcOfFlatnessOneIsACircle) {
    AddLine(run.JG, 0, 0, 10, 0);
    AddArc(run.JG, 15, 0, 2, 0, 360, 1, 37);
    EXPECT_TRUE(Find(0, 0.1, 5));
    ExpectSegments({{10, 0, 13, 0}});
}

TEST_P(LineEndSearch, FlattenedTiltedClosedArcIsCrossedOnItsCurve) {
    // Flatness 0.5 tilted by 90 degrees: the cross axis of 1 lies along x.
    AddLine(run.JG, -10, 0, -3, 0);
    AddArc(run.JG, 0, 0, 2, 0, 360, 0.5, 90);
    EXPECT_TRUE(Find(0, 0.1, 5));
    ASSERT_EQ(run.sl.size(), 1u);
    EXPECT_NEAR(run.sl[0].x2, -1, 1e-9);
    EXPECT_NEAR(run.sl[0].y2, 0, 1e-9);
}

TEST_P(LineEndSearch, ClosedArcOfFlatnessZeroOffersNothingAndTheSearchGoesOn) {
    AddLine(run.JG, 0, 0, 10, 0);
    AddArc(run.JG, 12, 0, 2, 0, 360, 0, 0);
    AddArc(run.JG, 12, 5, 1, 90, 270);  // an open arc whose end (12, 4) is 4.47 away
    EXPECT_TRUE(Find(0, 0.1, 5));
    ASSERT_EQ(run.sl.size(), 1u);
    EXPECT_NEAR(run.sl[0].x2, 12, 1e-12);
    EXPECT_NEAR(run.sl[0].y2, 4, 1e-12);
}

TEST_P(LineEndSearch, MarkedEntitiesAreNeverTargetsButAreSearchedFrom) {
    for (int32_t bit : {1, 4}) {
        SCOPED_TRACE(bit);
        run.Reset();
        AddLine(run.JG, 0, 0, 10, 0, bit);  // searched from all the same
        AddLine(run.JG, 10.5, 0, 20, 0, bit);
        AddCircle(run.JG, 10.3, 0, 0.1, bit);             // crosses at 0.2 from the end
        AddArc(run.JG, 10.6, 0, 0.3, 0, 360, 1, 0, bit);  // crosses at 0.3
        AddArc(run.JG, 9.5, 0, 0.3, 0, 180, 1, 0, bit);   // open, an end at 0.2
        AddLine(run.JG, 10, 0.9, 10, 5);                  // the only unmarked target
        EXPECT_TRUE(Find(0, 0.1, 1));
        ExpectSegments({{10, 0, 10, 0.9}});
    }
}

TEST_P(LineEndSearch, OtherMarkerBitsDoNotExclude) {
    for (int32_t bit : {2, 8, 16}) {
        SCOPED_TRACE(bit);
        run.Reset();
        AddLine(run.JG, 0, 0, 10, 0);
        AddLine(run.JG, 10.5, 0, 20, 0, bit);
        EXPECT_TRUE(Find(0, 0.1, 1));
        ExpectSegments({{10, 0, 10.5, 0}});
    }
}

TEST_P(LineEndSearch, ZeroLengthLineAddsItsSegmentOnce) {
    AddLine(run.JG, 5, 5, 5, 5);
    AddLine(run.JG, 5.5, 5, 9, 5);
    EXPECT_TRUE(Find(0, 0.1, 1));
    ExpectSegments({{5, 5, 5.5, 5}});
}

TEST_P(LineEndSearch, TouchingTargetWinsAndGivesNoSegment) {
    AddLine(run.JG, 0, 0, 10, 0);
    AddLine(run.JG, 10, 0, 10, 10);   // shares the end (10, 0): distance 0
    AddLine(run.JG, 10.5, 0, 20, 0);  // 0.5 away
    EXPECT_FALSE(Find(0, 0, 1));
    EXPECT_TRUE(run.sl.empty());
    EXPECT_TRUE(Find(0, 0.1, 1));  // with a shortest gap, the shared end fails the bounds
    ExpectSegments({{10, 0, 10.5, 0}});
}

TEST_P(LineEndSearch, UndefinedPointsAreNeverTargets) {
    const double nan = std::nan("");
    AddLine(run.JG, 0, 0, 10, 0);
    AddLine(run.JG, nan, nan, nan, nan);
    AddCircle(run.JG, 12, 0, nan);
    AddLine(run.JG, 10.5, 0, 20, 0);
    EXPECT_TRUE(Find(0, 0.1, 1));
    ASSERT_EQ(run.sl.size(), 1u);
    EXPECT_EQ(run.sl[0].x2, 10.5);
}

TEST_P(LineEndSearch, NothingWithinTheBoundsIsNoHit) {
    AddLine(run.JG, 0, 0, 10, 0);
    AddLine(run.JG, 12, 0, 20, 0);
    AddCircle(run.JG, 50, 50, 1);
    EXPECT_FALSE(Find(0, 0.1, 1));
    EXPECT_TRUE(run.sl.empty());
}

INSTANTIATE_TEST_SUITE_P(Searches, LineEndSearch,
                         ::testing::Values(SearchAlgorithm::reference, SearchAlgorithm::indexed));

}  // namespace
}  // namespace g513
