// SPDX-License-Identifier: MIT
// The grid of target curves against visiting every curve, and its quick rejection against the
// full test.
#include "gapfill/index/curve_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "best_ties.h"

namespace g513 {
namespace {

// The grid over many curves (a few of them large, and now and then hundreds about one centre
// crowding a cell, left to a tree beside it), with short gaps.
TEST(CurveGrid, WithTheLargeCurvesTreeVisitsEveryCurveWhosePointsCouldWin) {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> unit(0, 1);
    int grids = 0, crowded = 0;
    for (int round = 0; round < 200; ++round) {
        // Multiples of 0.5 from 0 to 30 make many centres coincide and many positions repeat.
        auto coord = [&] { return 0.5 * static_cast<double>(rng() % 61); };
        std::vector<std::vector<std::pair<double, double>>> points;
        std::vector<CurveTree::Item> items;
        const int rings = round % 4 == 3 ? 300 : 0;
        // A crowded round has at least 3 * 300 + 64 = 964 curves, so the 300 rings about one
        // centre stay under a third of them.
        const int n = 3 * rings + 64 + static_cast<int>(rng() % 200);
        for (int i = 0; i < n; ++i) {
            const bool ring = i < rings;
            const double cx = ring ? 10 : coord(), cy = ring ? 10 : coord();
            // Rings run from 0.5 to 0.799, ordinary curves from 0.5 to 3, and about one other
            // curve in twenty has radius 40, wider than the whole span of centres.
            const double outer =
                ring ? 0.5 + 0.001 * i : (rng() % 20 == 0 ? 40 : 0.5 * (1 + rng() % 6));
            const double inner = rng() % 2 ? outer : outer * unit(rng);
            const double margin = rng() % 2 == 0 ? 0.25 : 0;
            points.emplace_back();
            for (int k = 0; k < 4; ++k) {
                const double a = unit(rng) * 6.283185307179586;
                // Points may stray from the ring by the margin: inner 1, outer 2 and margin 0.25
                // give r from 0.75 to 2.25. A negative r lands on the opposite side, still within
                // the margin.
                const double r = inner - margin + (outer - inner + 2 * margin) * unit(rng);
                points.back().emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
            }
            // The key carries i, so a visitor can find the curve's points whatever order the index
            // keeps its items in.
            items.push_back(
                {{cx, cy, outer}, OfferKey(ElementKind::circle, i, 0), {outer, inner, margin}});
        }
        const GapBounds bounds[] = {{1e-6, 1}, {0, 0.5}, {1.5, 2.5}, {2, 1}};
        const DistanceWindow b(bounds[round % 4]);
        const std::optional<CurveGrid> grid = CurveGrid::Build(items, b.hi);
        if (!grid) continue;
        ++grids;
        if (rings > 0) {
            ++crowded;
            EXPECT_GE(items.size(), static_cast<size_t>(rings)) << "round " << round;
        }
        // Built only after the grid, from what is then in items, so that the two together cover
        // every curve.
        const CurveTree large(items);
        for (int q = 0; q < 20; ++q) {
            // Every fifth query starts at x = -3, left of all the centres.
            const double qx = q % 5 == 0 ? -3 : coord(), qy = coord();
            auto offer = [&](EndBest& best, int i) {
                for (int k = 0; k < 4; ++k) {
                    OfferKeyed(best, qx, qy, points[i][k].first, points[i][k].second,
                               OfferKey(ElementKind::circle, i, k), b);
                }
            };
            EndBest brute, indexed;
            for (int i = 0; i < n; ++i) offer(brute, i);
            auto visit = [&](const CurveTree::Item& it) { offer(indexed, KeyIndex(it.key)); };
            // Both searches narrow the same best, so what the grid finds already limits the tree.
            // A winning curve that both pass over shows up as a difference from brute.
            grid->Search(qx, qy, 0, b, indexed, visit);
            large.Search(qx, qy, 0, b, indexed, visit);
            ASSERT_TRUE(SameBest(brute, indexed)) << "round " << round << " query " << q;
        }
    }
    // Rounds without a grid are skipped, so these floors keep the test from passing with hardly
    // anything compared.
    EXPECT_GT(grids, 150);
    EXPECT_GT(crowded, 30);
}

// The quick distance test of the grid's curves rejects nothing the full test would keep, also
// for ends within a few roundings of the limit, far out, with a best found or not.
TEST(CurveGrid, QuickRejectionOnlyWhereTheFullTestRejects) {
    std::mt19937_64 rng(29);
    std::uniform_real_distribution<double> unit(0, 1);
    const double scales[] = {1, 1e-3, 1e4, 1e8};
    int rejected = 0, kept = 0;
    for (int round = 0; round < 20000; ++round) {
        const double scale = scales[round % 4];
        const double cx = scale * (unit(rng) - 0.5), cy = scale * (unit(rng) - 0.5);
        const double outer = scale * 0.01 * (1 + 9 * unit(rng));
        const CurveTree::Item curve{{cx, cy, outer},
                                    OfferKey(ElementKind::circle, 0, 0),
                                    {outer, outer * unit(rng), 2e-5 + 1e-12 * scale}};
        const DistanceWindow window(GapBounds{1e-6, scale * 0.02 * unit(rng)});
        EndBest best;
        // Half the rounds start with a best no farther than window.hi. It is offered through a
        // window from 0 to 1e300, so that the shortest gap of 1e-6 cannot turn it away.
        if (rng() % 2)
            OfferKeyed(best, 0, 0, window.hi * unit(rng), 0, 1,
                       DistanceWindow(GapBounds{0, 1e300}));
        const double query_margin = rng() % 2 ? 0 : 1e-9 * scale;
        const double limit = best.found ? std::min(best.dist, window.hi) : window.hi;
        // The distance at which the curve's outer edge, widened by both margins, lies just at the
        // limit: limit 0.01, outer 0.05 and margin 2e-5 give about 0.06002. The factor then moves
        // it by at most 2e-15 of itself, a few roundings, or by at most 2e-6.
        const double d =
            (limit + outer + curve.extra.margin + query_margin) *
            (1 + (static_cast<double>(rng() % 41) - 20) * 1e-16 * (rng() % 2 ? 1 : 1e9));
        const double a = unit(rng) * 6.283185307179586;
        const double qx = cx + d * std::cos(a), qy = cy + d * std::sin(a);
        // The check runs one way only: a quick rejection must be confirmed by the full test, while
        // a curve that is kept may still fail the full test.
        if (CurveGrid::FarBeyondLimit(qx, qy, curve, query_margin, window, best)) {
            ++rejected;
            ASSERT_FALSE(CurveTree::CurveCouldImprove(qx, qy, curve, query_margin, window, best))
                << "round " << round;
        } else {
            ++kept;
        }
    }
    // A quick test that rejected nothing would meet the assertion above without proving anything,
    // so both outcomes must occur often.
    EXPECT_GT(rejected, 1000);
    EXPECT_GT(kept, 1000);
}

}  // namespace
}  // namespace g513
