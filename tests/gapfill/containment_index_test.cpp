// SPDX-License-Identifier: MIT
// The indexed containment filter against comparing every pair.
#include "gapfill/candidates/containment_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "gapfill/candidates/candidate_list.h"
#include "gapfill/search/reference_search.h"

namespace g513 {
namespace {

TEST(ContainmentIndex, DropsTheSameCandidatesAsComparingEveryPair) {
    std::mt19937_64 rng(14);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 200; ++round) {
        CandidateList sl;
        const double offset = round % 4 == 0 ? 5e7 : 0;
        // Now and then a list long enough to be shared out among threads.
        const int n = round % 50 == 7 ? 3000 + static_cast<int>(rng() % 3000)
                                      : 1 + static_cast<int>(rng() % 80);
        for (int i = 0; i < n; ++i) {
            T2pField c;
            // Pieces of a few lines: axis-parallel, diagonal, and nearly horizontal ones whose
            // direction snaps to the axis; ends on the lattice or nudged by the tolerance.
            const int kind = static_cast<int>(rng() % 4);
            const double t1 = 0.5 * static_cast<double>(rng() % 9);
            const double t2 = 0.5 * static_cast<double>(rng() % 9);
            const double nudge = (rng() % 4 == 0) ? (unit(rng) - 0.5) * 4e-10 : 0;
            const double slope = kind == 0 ? 0 : (kind == 1 ? 1 : (kind == 2 ? 5e-11 : 0.3));
            c.x1 = offset + t1;
            c.y1 = offset + 2 + t1 * slope + nudge;
            c.x2 = offset + t2;
            c.y2 = offset + 2 + t2 * slope;
            if (rng() % 40 == 0) c.x2 = std::numeric_limits<double>::infinity();
            sl.push_back(c);
        }
        ASSERT_EQ(IndexedUncontained(sl), ReferenceUncontained(sl)) << "round " << round;
    }
}

// Short pieces spread over a drawing, as gap segments are, so that the filter's grid of first
// ends serves them: pieces of lines in every direction, overlapping, touching end to end, one
// inside another, across the cells' borders, nudged by the tolerance, in some lists a few long
// ones (wide cells) or a crowd at one place (the tree instead).
TEST(ContainmentIndex, GridOfFirstEndsDropsTheSameCandidatesAsComparingEveryPair) {
    std::mt19937_64 rng(27);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 40; ++round) {
        CandidateList sl;
        const double offset = round % 4 == 0 ? 3e6 : 0;
        const int n = 100 + static_cast<int>(rng() % 2000);
        const int crowd = round % 5 == 3 ? 80 : 0;
        for (int i = 0; i < n + crowd; ++i) {
            T2pField c;
            const double x = offset + static_cast<double>(rng() % 60),
                         y = offset + static_cast<double>(rng() % 60);
            const double dirs[][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -0.5}, {1, 3e-11}};
            const auto& d = dirs[rng() % 5];
            const double t1 = 0.5 * static_cast<double>(rng() % 5);
            const double t2 = 0.5 * static_cast<double>(rng() % 5);
            const double nudge = (rng() % 4 == 0) ? (unit(rng) - 0.5) * 4e-10 : 0;
            const double reach = i >= n ? 0 : (round % 2 == 0 && rng() % 50 == 0 ? 20 : 1);
            c.x1 = i >= n ? offset + 7 : x + d[0] * t1 * reach;
            c.y1 = i >= n ? offset + 7 : y + d[1] * t1 * reach + nudge;
            c.x2 = x + d[0] * t2;
            c.y2 = y + d[1] * t2;
            sl.push_back(c);
        }
        ASSERT_EQ(IndexedUncontained(sl), ReferenceUncontained(sl)) << "round " << round;
    }
}

// Chords between the ends of a ring of lines, as the gap segments of radial lines about one
// circle are: many in every cell of the grid, each cell read by direction. Among them pieces of
// some chords with their ends moved across by up to about the tolerance, either way along, so
// that their directions differ from their chord's by as much as the on-segment test allows;
// and copies of chords.
TEST(ContainmentIndex, CrowdedRingDropsTheSameCandidatesAsComparingEveryPair) {
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 4; ++round) {
        const double offset = round % 2 == 0 ? 0 : 4e6;
        const int points = 3000 + 200 * round;
        const int step = 5 + round;
        auto at = [&](int i, double& x, double& y) {
            const double a = 2 * std::numbers::pi * (i % points) / points;
            x = offset + 10 * std::cos(a);
            y = offset + 10 * std::sin(a);
        };
        CandidateList sl;
        for (int i = 0; i < points; ++i) {
            T2pField c;
            at(i, c.x1, c.y1);
            at(i + step, c.x2, c.y2);
            if (i % 2 == 1) {
                std::swap(c.x1, c.x2);
                std::swap(c.y1, c.y2);
            }
            sl.push_back(c);
            if (rng() % 8 == 0) sl.push_back(c);
            if (rng() % 4 != 0) continue;
            const double dx = c.x2 - c.x1, dy = c.y2 - c.y1, len = std::hypot(dx, dy);
            const double t1 = 0.1 + 0.3 * unit(rng), t2 = 0.6 + 0.3 * unit(rng);
            const double across1 = (unit(rng) - 0.5) * 2.2e-10,
                         across2 = (unit(rng) - 0.5) * 2.2e-10;
            T2pField piece{c.x1 + t1 * dx - across1 * dy / len, c.y1 + t1 * dy + across1 * dx / len,
                           c.x1 + t2 * dx - across2 * dy / len,
                           c.y1 + t2 * dy + across2 * dx / len};
            if (rng() % 2 == 0) {
                std::swap(piece.x1, piece.x2);
                std::swap(piece.y1, piece.y2);
            }
            sl.push_back(piece);
        }
        const std::vector<bool> expected = ReferenceUncontained(sl);
        ASSERT_EQ(IndexedUncontained(sl), expected) << "round " << round;
        EXPECT_GT(std::count(expected.begin(), expected.end(), false), points / 20)
            << "round " << round;
    }
}

}  // namespace
}  // namespace g513
