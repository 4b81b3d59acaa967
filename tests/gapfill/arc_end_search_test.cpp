// SPDX-License-Identifier: MIT
// The search from the ends of an arc: its ends, closed arcs that have none, crossings of its
// whole ellipse with circles and closed arcs, the other arcs' ends, excluded targets and the
// traps of angle conversion. Every search kind must pass these.
#include <gtest/gtest.h>

#include <cmath>

#include "drawing.h"
#include "geometry/ellipse.h"
#include "geometry/plane.h"

namespace g513 {
namespace {

using testing::AddArc;
using testing::AddCircle;
using testing::AddLine;
using testing::SearchRun;

// The quarter arc about the origin of radius 10 from (10, 0) to (0, 10).
void AddQuarterArc(TJGdata& JG) {
    AddArc(JG, 0, 0, 10, 0, 90);
}

// The first of the nearest crossings of two ellipses within the bounds, as the search must pick
// it: each crossing in the order returned, a later one only when strictly nearer.
bool NearestCrossing(Point end, double ll1, double ll2, const double (&e1)[5],
                     const double (&e2)[5], Point& best) {
    const Crossings c = EllipseIntersections({e1[0], e1[1], e1[2], e1[3], e1[4]},
                                             {e2[0], e2[1], e2[2], e2[3], e2[4]});
    const double* x = c.x;
    const double* y = c.y;
    bool found = false;
    double best_d = 0;
    for (int k = 0; k < c.n; ++k) {
        const double d = Distance(end.x, end.y, x[k], y[k]);
        if (d < ll1 - 1e-12 || d > ll2 + 1e-12 || (found && !(d < best_d))) continue;
        found = true;
        best_d = d;
        best = {x[k], y[k]};
    }
    return found;
}

class ArcEndSearch : public ::testing::TestWithParam<SearchAlgorithm> {
  protected:
    bool Find(int32_t index, double ll1, double ll2) {
        return run.FindArcEndGaps(GetParam(), ll1, ll2, index);
    }
    SearchRun run;
};

TEST_P(ArcEndSearch, BothEndsFindLineEndsInTheirOrder) {
    AddQuarterArc(run.JG);
    AddLine(run.JG, 0, 10.7, 0, 20);
    AddLine(run.JG, 10.5, 0, 20, 0);
    EXPECT_TRUE(Find(0, 0.1, 1));
    ASSERT_EQ(run.sl.size(), 2u);
    EXPECT_EQ(run.sl[0].x1, 10);  // the start's segment first
    EXPECT_EQ(run.sl[0].y1, 0);
    EXPECT_EQ(run.sl[0].x2, 10.5);
    EXPECT_EQ(run.sl[0].y2, 0);
    EXPECT_NEAR(run.sl[1].x1, 0, 1e-12);
    EXPECT_NEAR(run.sl[1].y1, 10, 1e-12);
    EXPECT_EQ(run.sl[1].x2, 0);
    EXPECT_EQ(run.sl[1].y2, 10.7);
}

TEST_P(ArcEndSearch, ClosedArcHasNoEnds) {
    struct Case {
        double sa, ea;
    };
    for (const Case c : {Case{0, 360}, Case{10, 370}, Case{45, 45}, Case{-30, 330.00000000005},
                         Case{0, 360.0000000000237}}) {
        SCOPED_TRACE(c.ea);
        run.Reset();
        AddArc(run.JG, 0, 0, 10, c.sa, c.ea);
        AddLine(run.JG, 10.5, 0, 20, 0);
        AddCircle(run.JG, 20, 0, 10.5);
        EXPECT_FALSE(Find(0, 0.1, 1));
        EXPECT_TRUE(run.sl.empty());
    }
}

TEST_P(ArcEndSearch, EndsComeFromTheStoredAngles) {
    double sa = 0, stored_x = 0, stored_y = 0;
    for (double candidate = -89; candidate < 0; candidate += 1) {
        double fx = 0, fy = 0;
        ArcPointAt(0, 0, 10, 1, 0, candidate, stored_x, stored_y);
        ArcPointAt(0, 0, 10, 1, 0, NormalizeDeg(candidate), fx, fy);
        if (stored_x != fx || stored_y != fy) {
            sa = candidate;
            break;
        }
    }
    ASSERT_NE(sa, 0) << "no angle shows the difference";
    AddArc(run.JG, 0, 0, 10, sa, sa + 90);
    AddLine(run.JG, stored_x + 0.5, stored_y, stored_x + 5, stored_y);
    EXPECT_TRUE(Find(0, 0.1, 1));
    ASSERT_EQ(run.sl.size(), 1u);
    EXPECT_EQ(run.sl[0].x1, stored_x);
    EXPECT_EQ(run.sl[0].y1, stored_y);
}

TEST_P(ArcEndSearch, CircleCrossingOfTheWholeEllipseIsATarget) {
    AddArc(run.JG, 0, 0, 10, 0, 80);
    AddCircle(run.JG, -3, 10, 1);  // crosses the arc's circle beyond the arc, at 102 and 112 deg
    EXPECT_TRUE(Find(0, 0.1, 6));
    ASSERT_EQ(run.sl.size(), 1u);
    EXPECT_NEAR(run.sl[0].x2, -2.0215457440448006, 1e-7);
    EXPECT_NEAR(run.sl[0].y2, 9.79353627678656, 1e-7);
}

TEST_P(ArcEndSearch, FlattenedTiltedClosedArcIsCrossed) {
    AddArc(run.JG, 0, 0, 10, 0, 60);
    AddArc(run.JG, 0, 11, 4, 0, 360, 0.5, 30);
    EXPECT_TRUE(Find(0, 0.1, 10));
    ASSERT_EQ(run.sl.size(), 1u);
    const T2pField& s = run.sl[0];
    EXPECT_NEAR(std::hypot(s.x2, s.y2), 10, 1e-7);
    // On the flattened circle: in its own frame (u / 4)^2 + (w / 2)^2 = 1.
    double u = 0, w = 0;
    RotatePoint(s.x2, s.y2 - 11, 0, 0, -30 * DegToRad, u, w);
    EXPECT_NEAR((u / 4) * (u / 4) + (w / 2) * (w / 2), 1, 1e-6);
}

// The segments that the search must give for the searched arc (about (0, 7), radius 4,
// flatness 0.5, tilt `own_ka`, 0 to 120 degrees) and a closed arc about the origin (radius 10,
// flatness 0.6, tilt `other_ka`), when the tilts are converted to the given radians.
CandidateList TiltCaseSegments(double own_ka, double own_rad, double other_rad) {
    const double own[5] = {0, 7, 4, 0.5, own_rad};
    const double other[5] = {0, 0, 10, 0.6, other_rad};
    CandidateList segments;
    for (double angle : {0.0, 120.0}) {
        Point end{0, 0}, target{0, 0};
        ArcPointAt(0, 7, 4, 0.5, own_ka, angle, end.x, end.y);
        if (NearestCrossing(end, 0.1, 20, own, other, target)) {
            segments.push_back({end.x, end.y, target.x, target.y});
        }
    }
    return segments;
}

bool SameSegments(const CandidateList& a, const CandidateList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].x1 != b[i].x1 || a[i].y1 != b[i].y1 || a[i].x2 != b[i].x2 || a[i].y2 != b[i].y2) {
            return false;
        }
    }
    return true;
}

// The own tilt is folded before conversion, other closed arcs' tilts are converted as stored.
TEST_P(ArcEndSearch, TiltsAreConvertedAsTheyMustBe) {
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "own tilt folded" : "other tilt as stored");
        double ka = 0;
        CandidateList expected;
        for (double candidate = -89; candidate < 0 && ka == 0; candidate += 1) {
            const double folded = NormalizeDeg(candidate) * DegToRad;
            const double stored = candidate * DegToRad;
            const double own_ka = own ? candidate : 0;
            const CandidateList right =
                own ? TiltCaseSegments(own_ka, folded, 0) : TiltCaseSegments(own_ka, 0, stored);
            const CandidateList wrong =
                own ? TiltCaseSegments(own_ka, stored, 0) : TiltCaseSegments(own_ka, 0, folded);
            if (!right.empty() && !SameSegments(right, wrong)) {
                ka = candidate;
                expected = right;
            }
        }
        ASSERT_NE(ka, 0) << "no tilt shows the difference";
        run.Reset();
        AddArc(run.JG, 0, 7, 4, 0, 120, 0.5, own ? ka : 0);
        AddArc(run.JG, 0, 0, 10, 0, 360, 0.6, own ? 0 : ka);
        EXPECT_TRUE(Find(0, 0.1, 20));
        EXPECT_TRUE(SameSegments(run.sl, expected));
    }
}

TEST_P(ArcEndSearch, OtherOpenArcOffersOnlyItsEnds) {
    AddQuarterArc(run.JG);
    // Its circle crosses the quarter arc's about 2.8 from (10, 0); its ends lie 3.9 away.
    AddArc(run.JG, 10, 3, 2.5, 0, 180);
    EXPECT_TRUE(Find(0, 0.1, 5));
    ASSERT_EQ(run.sl.size(), 1u);
    EXPECT_NEAR(std::fabs(run.sl[0].x2 - 10), 2.5, 1e-12);
    EXPECT_NEAR(run.sl[0].y2, 3, 1e-12);
}

TEST_P(ArcEndSearch, LinesComeBeforeArcsAtEqualDistance) {
    AddQuarterArc(run.JG);
    AddArc(run.JG, 11.5, 0, 1, 180, 270);  // its start lies 0.5 from (10, 0), a hair above y 0
    AddLine(run.JG, 10.5, 0, 10.5, -5);
    EXPECT_TRUE(Find(0, 0.1, 1));
    ASSERT_EQ(run.sl.size(), 1u);
    EXPECT_EQ(run.sl[0].x2, 10.5);
    EXPECT_EQ(run.sl[0].y2, 0);
}

TEST_P(ArcEndSearch, ItsOwnOtherEndIsNoTarget) {
    AddArc(run.JG, 0, 0, 0.25, 0, 180);
    EXPECT_FALSE(Find(0, 0.1, 1));
    EXPECT_TRUE(run.sl.empty());
}

TEST_P(ArcEndSearch, MarkedEntitiesAreNeverTargets) {
    for (int32_t bit : {1, 4}) {
        SCOPED_TRACE(bit);
        run.Reset();
        AddQuarterArc(run.JG);
        AddLine(run.JG, 10.2, 0, 20, 0, bit);
        AddCircle(run.JG, 10, 0, 0.3, bit);                 // crosses about 0.3 away
        AddArc(run.JG, 10, 0, 0.4, 0, 360, 1, 0, bit);      // closed, crosses about 0.4 away
        AddArc(run.JG, 10.5, 0, 0.2, 180, 270, 1, 0, bit);  // open, its start 0.3 away
        AddLine(run.JG, 10.9, 0, 20, 0);                    // the only unmarked target
        EXPECT_TRUE(Find(0, 0.1, 1));
        ASSERT_EQ(run.sl.size(), 1u);
        EXPECT_EQ(run.sl[0].x2, 10.9);
        EXPECT_EQ(run.sl[0].y2, 0);
    }
}

TEST_P(ArcEndSearch, ArcWithoutExtentIsSearchedFromItsCentre) {
    AddArc(run.JG, 1, 2, 1e-11, 0, 90);
    AddLine(run.JG, 1.5, 2, 5, 2);
    EXPECT_TRUE(Find(0, 0.1, 1));
    ASSERT_EQ(run.sl.size(), 1u);  // both ends found the same segment
    EXPECT_EQ(run.sl[0].x1, 1);
    EXPECT_EQ(run.sl[0].y1, 2);
    EXPECT_EQ(run.sl[0].x2, 1.5);
}

TEST_P(ArcEndSearch, TouchingTargetWinsWithoutShortestGapAndGivesNoSegment) {
    AddQuarterArc(run.JG);
    AddLine(run.JG, 10, 0, 10, -5);
    AddLine(run.JG, 10.5, 0, 20, 0);
    EXPECT_FALSE(Find(0, 0, 1));
    EXPECT_TRUE(run.sl.empty());
    EXPECT_TRUE(Find(0, 0.1, 1));
    ASSERT_EQ(run.sl.size(), 1u);
    EXPECT_EQ(run.sl[0].x2, 10.5);
}

INSTANTIATE_TEST_SUITE_P(Searches, ArcEndSearch,
                         ::testing::Values(SearchAlgorithm::reference, SearchAlgorithm::indexed));

}  // namespace
}  // namespace g513
