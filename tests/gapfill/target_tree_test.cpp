// SPDX-License-Identifier: MIT
// The target trees against offering every target: point trees over ties and stacked ends, and
// the curve tree's visits.
#include "gapfill/index/target_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "best_ties.h"

namespace g513 {
namespace {

TEST(PointTree, FindsTheSmallestDistanceThenKeyLikeOfferingEveryPoint) {
    std::mt19937_64 rng(11);
    for (int round = 0; round < 300; ++round) {
        const double offset = round % 3 == 0 ? 1e8 : 0;
        std::vector<PointTree::Item> items;
        const int n = 1 + static_cast<int>(rng() % 120);
        for (int i = 0; i < n; ++i) {
            items.push_back(
                {{LatticeCoord(rng, offset), LatticeCoord(rng, offset)}, rng() % 1000, {}});
        }
        const PointTree tree(items);
        const GapBounds bounds[] = {{1e-6, 1}, {1.5, 2.5}, {1e-6, 1e9}, {0, 0.5}, {3, 1}};
        const DistanceWindow window(bounds[round % 5]);
        const double qx = LatticeCoord(rng, offset), qy = LatticeCoord(rng, offset);
        EndBest brute, indexed;
        for (const auto& it : items) OfferKeyed(brute, qx, qy, it.p[0], it.p[1], it.key, window);
        tree.Search(qx, qy, 0, window, indexed, [&](const PointTree::Item& it) {
            OfferKeyed(indexed, qx, qy, it.p[0], it.p[1], it.key, window);
        });
        ASSERT_TRUE(SameBest(brute, indexed)) << "round " << round;
    }
}

// Ends of lines stacked at a few places (hubs, copies): the tree settles a place by its
// smallest keys, also when the search may not take the keys of its own line or of lines beyond
// a count, and one search shared by the ends of all lines at a place gives each the same best as
// its own search.
TEST(PointTree, CoincidentPointsGiveTheSameBestAsOfferingEveryPoint) {
    std::mt19937_64 rng(31);
    for (int round = 0; round < 200; ++round) {
        const int places = 1 + static_cast<int>(rng() % 5);
        const int lines = 20 + static_cast<int>(rng() % 300);
        std::vector<std::pair<double, double>> spots;
        for (int p = 0; p < places; ++p)
            spots.emplace_back(LatticeCoord(rng, 0), LatticeCoord(rng, 0));
        std::vector<PointTree::Item> items;
        for (int i = 0; i < lines; ++i) {
            for (int end = 0; end < 2; ++end) {
                const auto& at = spots[rng() % places];
                items.push_back({{at.first, at.second}, OfferKey(ElementKind::line, i, end), {}});
            }
        }
        const PointTree tree(items);
        // A place of more points than a leaf holds lies in one run of the tree's items.
        for (const auto& at : spots) {
            std::vector<size_t> where;
            for (size_t k = 0; k < tree.items().size(); ++k) {
                if (tree.items()[k].p[0] == at.first && tree.items()[k].p[1] == at.second)
                    where.push_back(k);
            }
            if (where.size() > 8) {
                ASSERT_EQ(where.back() - where.front() + 1, where.size()) << "round " << round;
            }
        }
        const GapBounds bounds[] = {{1e-6, 1}, {0, 0.5}, {1e-6, 1e9}, {1.5, 2.5}};
        const DistanceWindow window(bounds[round % 4]);
        const auto& q = rng() % 4 ? spots[rng() % places] : std::pair{LatticeCoord(rng, 0), 0.0};
        const double qx = q.first, qy = q.second;
        const int own = static_cast<int>(rng() % lines);
        const int count = rng() % 2 ? lines : static_cast<int>(rng() % lines);
        auto takes = [&](uint64_t key) { return KeyIndex(key) != own && KeyIndex(key) < count; };
        EndBest brute, indexed;
        for (const auto& it : items) {
            if (takes(it.key)) OfferKeyed(brute, qx, qy, it.p[0], it.p[1], it.key, window);
        }
        tree.Search(qx, qy, 0, window, indexed, [&](const PointTree::Item& it) {
            if (takes(it.key)) OfferKeyed(indexed, qx, qy, it.p[0], it.p[1], it.key, window);
        });
        ASSERT_TRUE(SameBest(brute, indexed)) << "round " << round;

        SharedEndBest shared;
        tree.Search(qx, qy, 0, window, shared.second, [&](const PointTree::Item& it) {
            shared.Offer(qx, qy, it.p[0], it.p[1], it.key, window);
        });
        for (int line = 0; line < lines; ++line) {
            EndBest alone;
            for (const auto& it : items) {
                if (KeyIndex(it.key) != line)
                    OfferKeyed(alone, qx, qy, it.p[0], it.p[1], it.key, window);
            }
            const uint64_t element = KeyElement(OfferKey(ElementKind::line, line, 0));
            ASSERT_TRUE(SameBest(alone, shared.For(element)))
                << "round " << round << ", line " << line;
        }
    }
}

// Curves whose offered points lie anywhere within their ring (between the smaller and the larger
// semi-axis from the centre, up to the margin): the tree must visit every curve that could win.
TEST(CurveTree, VisitsEveryCurveWhosePointsCouldWin) {
    std::mt19937_64 rng(12);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 300; ++round) {
        struct Curve {
            double cx, cy, outer, inner, margin;
            std::vector<std::pair<double, double>> points;
        };
        std::vector<Curve> curves;
        std::vector<CurveTree::Item> items;
        const int n = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            Curve c{LatticeCoord(rng, 0), LatticeCoord(rng, 0), 0.5 * (1 + rng() % 6), 0, 0, {}};
            c.inner = rng() % 2 ? c.outer : c.outer * unit(rng);
            c.margin = rng() % 2 == 0 ? 0.25 : 0;
            for (int k = 0; k < 4; ++k) {
                const double a = unit(rng) * 6.283185307179586;
                const double r =
                    c.inner - c.margin + (c.outer - c.inner + 2 * c.margin) * unit(rng);
                c.points.emplace_back(c.cx + r * std::cos(a), c.cy + r * std::sin(a));
            }
            items.push_back({{c.cx, c.cy, c.outer},
                             OfferKey(ElementKind::circle, i, 0),
                             {c.outer, c.inner, c.margin}});
            curves.push_back(c);
        }
        const CurveTree tree(items);
        const DistanceWindow b(round % 2 ? GapBounds{1e-6, 1} : GapBounds{2, 1e9});
        const double qx = LatticeCoord(rng, 0), qy = LatticeCoord(rng, 0);
        auto offer = [&](EndBest& best, int i) {
            for (int k = 0; k < 4; ++k) {
                OfferKeyed(best, qx, qy, curves[i].points[k].first, curves[i].points[k].second,
                           OfferKey(ElementKind::circle, i, k), b);
            }
        };
        EndBest brute, indexed;
        for (int i = 0; i < n; ++i) offer(brute, i);
        tree.Search(qx, qy, 0, b, indexed,
                    [&](const CurveTree::Item& it) { offer(indexed, KeyIndex(it.key)); });
        ASSERT_TRUE(SameBest(brute, indexed)) << "round " << round;
    }
}

}  // namespace
}  // namespace g513
