// SPDX-License-Identifier: MIT
// The parts of the indexed search against brute force on random data made of ties: the target
// trees and grids (points and curves) against offering every target, the hashed duplicate test
// against the scan of the candidate list, the indexed containment filter against comparing every
// pair, and the certificate of separated ellipses against the crossing search it lets the
// search skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "gapfill/candidates/candidate_index.h"
#include "gapfill/candidates/candidate_list.h"
#include "gapfill/candidates/containment_index.h"
#include "gapfill/index/cell_order.h"
#include "gapfill/index/crossing_bound.h"
#include "gapfill/index/curve_grid.h"
#include "gapfill/index/ellipses_apart.h"
#include "gapfill/index/line_crossing_bound.h"
#include "gapfill/index/point_grid.h"
#include "gapfill/index/target_tree.h"
#include "gapfill/open_ends/box_index.h"
#include "gapfill/open_ends/ring_box_tree.h"
#include "gapfill/search/reference_search.h"
#include "geometry/ellipse.h"
#include "geometry/plane.h"

namespace g513 {
namespace {

bool SameBest(const EndBest& a, const EndBest& b) {
    return a.found == b.found &&
           (!a.found || (std::bit_cast<uint64_t>(a.dist) == std::bit_cast<uint64_t>(b.dist) &&
                         a.key == b.key && a.x == b.x && a.y == b.y));
}

// Coordinates on a coarse lattice, so that many distances tie exactly and many points coincide.
double LatticeCoord(std::mt19937_64& rng, double offset) {
    return offset + 0.5 * static_cast<double>(rng() % 13);
}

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

// The grid over many points on a wider lattice (it declines few or crowded points), with ends
// inside and beside it.
TEST(PointGrid, FindsTheSmallestDistanceThenKeyLikeOfferingEveryPoint) {
    std::mt19937_64 rng(13);
    int grids = 0;
    for (int round = 0; round < 300; ++round) {
        const double offset = round % 3 == 0 ? 1e8 : 0;
        auto coord = [&] { return offset + 0.5 * static_cast<double>(rng() % 61); };
        std::vector<PointTree::Item> items;
        const int n = 64 + static_cast<int>(rng() % 400);
        for (int i = 0; i < n; ++i) items.push_back({{coord(), coord()}, rng() % 1000, {}});
        const std::vector<PointTree::Item> all = items;
        const GapBounds bounds[] = {{1e-6, 1}, {1.5, 2.5}, {0, 0.5}, {3, 1}, {0.5, 0.5}};
        const DistanceWindow b(bounds[round % 5]);
        const std::optional<PointGrid> grid = PointGrid::Build(items, b.hi);
        if (!grid) continue;
        ++grids;
        for (int q = 0; q < 20; ++q) {
            const double qx = q % 5 == 0 ? offset - 1 : coord(), qy = coord();
            EndBest brute, indexed;
            for (const auto& it : all) OfferKeyed(brute, qx, qy, it.p[0], it.p[1], it.key, b);
            grid->Search(qx, qy, b, indexed, [&](const PointTree::Item& it) {
                OfferKeyed(indexed, qx, qy, it.p[0], it.p[1], it.key, b);
            });
            ASSERT_TRUE(SameBest(brute, indexed)) << "round " << round << " query " << q;
        }
    }
    EXPECT_GT(grids, 200);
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

// Coordinates that sit on and around the cells of the hash, at the switch to exact codes, and
// differ by about the equality tolerance.
double NearlyEqualCoord(std::mt19937_64& rng) {
    static const double bases[] = {0,    1e-4,        3e-4,         -2e-4,
                                   12.5, 536870912.0, -536870911.9, 1e8 + 0.25};
    static const double nudges[] = {0, 0, 5e-11, -5e-11, 1e-10, -1e-10, 1.5e-10, 3e-11};
    return bases[rng() % std::size(bases)] + nudges[rng() % std::size(nudges)];
}

// The grid over many curves (a few of them large, and now and then hundreds about one centre
// crowding a cell, left to a tree beside it), with short gaps.
TEST(CurveGrid, WithTheLargeCurvesTreeVisitsEveryCurveWhosePointsCouldWin) {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> unit(0, 1);
    int grids = 0, crowded = 0;
    for (int round = 0; round < 200; ++round) {
        auto coord = [&] { return 0.5 * static_cast<double>(rng() % 61); };
        std::vector<std::vector<std::pair<double, double>>> points;
        std::vector<CurveTree::Item> items;
        const int rings = round % 4 == 3 ? 300 : 0;
        const int n = 3 * rings + 64 + static_cast<int>(rng() % 200);
        for (int i = 0; i < n; ++i) {
            const bool ring = i < rings;
            const double cx = ring ? 10 : coord(), cy = ring ? 10 : coord();
            const double outer =
                ring ? 0.5 + 0.001 * i : (rng() % 20 == 0 ? 40 : 0.5 * (1 + rng() % 6));
            const double inner = rng() % 2 ? outer : outer * unit(rng);
            const double margin = rng() % 2 == 0 ? 0.25 : 0;
            points.emplace_back();
            for (int k = 0; k < 4; ++k) {
                const double a = unit(rng) * 6.283185307179586;
                const double r = inner - margin + (outer - inner + 2 * margin) * unit(rng);
                points.back().emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
            }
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
        const CurveTree large(items);
        for (int q = 0; q < 20; ++q) {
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
            grid->Search(qx, qy, 0, b, indexed, visit);
            large.Search(qx, qy, 0, b, indexed, visit);
            ASSERT_TRUE(SameBest(brute, indexed)) << "round " << round << " query " << q;
        }
    }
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
        if (rng() % 2)
            OfferKeyed(best, 0, 0, window.hi * unit(rng), 0, 1,
                       DistanceWindow(GapBounds{0, 1e300}));
        const double query_margin = rng() % 2 ? 0 : 1e-9 * scale;
        const double limit = best.found ? std::min(best.dist, window.hi) : window.hi;
        const double d =
            (limit + outer + curve.extra.margin + query_margin) *
            (1 + (static_cast<double>(rng() % 41) - 20) * 1e-16 * (rng() % 2 ? 1 : 1e9));
        const double a = unit(rng) * 6.283185307179586;
        const double qx = cx + d * std::cos(a), qy = cy + d * std::sin(a);
        if (CurveGrid::FarBeyondLimit(qx, qy, curve, query_margin, window, best)) {
            ++rejected;
            ASSERT_FALSE(CurveTree::CurveCouldImprove(qx, qy, curve, query_margin, window, best))
                << "round " << round;
        } else {
            ++kept;
        }
    }
    EXPECT_GT(rejected, 1000);
    EXPECT_GT(kept, 1000);
}

// A line about a centre at (cx, cy) with radius r: touching, within the tolerance of the
// circle or just beyond it; or else anywhere, through the centre, turned less than the angle
// that counts as level, or shorter than the null vector.
void LineAbout(std::mt19937_64& rng, bool touching, double cx, double cy, double r, double scale,
               double line[4]) {
    std::uniform_real_distribution<double> unit(0, 1);
    const double a = unit(rng) * 6.283185307179586;
    const double c = std::cos(a), s = std::sin(a);
    double h = 0;  // the centre's distance from the line
    const int kind = touching ? 4 : static_cast<int>(rng() % 4);
    if (kind == 2 || kind == 3) {
        const double x = cx + scale * (unit(rng) - 0.5), y = cy + r * (unit(rng) - 0.5);
        const double length = kind == 2 ? scale * (0.1 + unit(rng)) : 1e-15 * unit(rng);
        line[0] = x, line[1] = y, line[2] = x + length;
        line[3] = y + (kind == 2 ? length * 1e-11 * unit(rng) : 0);
        return;
    }
    if (kind == 0) h = r * 2 * unit(rng);
    if (kind == 4) h = r + (unit(rng) - 0.3) * (rng() % 2 ? 3e-5 : 1e-9) * (1 + r);
    const double along = scale * (unit(rng) - 0.5), length = scale * (0.01 + unit(rng));
    line[0] = cx - h * s + along * c;
    line[1] = cy + h * c + along * s;
    line[2] = line[0] + length * c;
    line[3] = line[1] + length * s;
}

// Groups of circles (one centre, or centres in a small box) against lines that cut, touch or
// miss them, with the window's bounds on the crossings' own distances: a group is dropped only
// when every crossing the line routine gives lies below the shortest gap or beyond the limit.
// Half the rings have the margins the index gives them, which touching lines need; the others
// none, and lines that cut or miss clearly, where the bound's own allowance for rounding must
// do.
TEST(LineCrossingFrame, DropsOnlyCurvesWhoseCrossingsLieOutsideTheWindow) {
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> unit(0, 1);
    const double scales[] = {1, 1e-3, 1e4, 1e8};
    int dropped = 0, kept = 0;
    for (int round = 0; round < 40000; ++round) {
        const double scale = scales[round % 4];
        const double x0 = scale * (unit(rng) - 0.5) * 20, y0 = scale * (unit(rng) - 0.5) * 20;
        const double spread = rng() % 2 ? 0 : scale * 0.1 * unit(rng);
        struct Circle {
            double cx, cy, r;
        };
        std::vector<Circle> group(1 + rng() % 6);
        const bool margins = rng() % 2;
        TargetRing ring{0, INFINITY, 0, true};
        double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (Circle& c : group) {
            c = {x0 + spread * unit(rng), y0 + spread * unit(rng), scale * (0.01 + unit(rng))};
            const double margin =
                2e-5 + 1e-9 * (1 + c.r) + 1e-12 * (1 + std::fabs(c.cx) + std::fabs(c.cy) + c.r);
            ring = {std::max(ring.outer, c.r), std::min(ring.inner, c.r),
                    margins ? std::max(ring.margin, margin) : 0, true};
            lo[0] = std::min(lo[0], c.cx), hi[0] = std::max(hi[0], c.cx);
            lo[1] = std::min(lo[1], c.cy), hi[1] = std::max(hi[1], c.cy);
        }
        const Circle& near = group[rng() % group.size()];
        double line[4];
        const bool touching = margins && rng() % 3 == 0;
        LineAbout(rng, touching, near.cx, near.cy, near.r, scale, line);
        // Without margins, nothing within the touching tolerance of the line routine (about
        // 1e-10 on r^2 - h^2, which for a tiny circle is a wide band).
        auto touches = [&](const Circle& c) {
            const double dx = line[2] - line[0], dy = line[3] - line[1];
            const double length = std::hypot(dx, dy);
            const double h =
                length > 0 ? ((c.cx - line[0]) * dy - (c.cy - line[1]) * dx) / length : 0;
            return std::fabs(c.r * c.r - h * h) <= 1e-9 || !(length > 1e-9 * scale);
        };
        if (!margins && std::any_of(group.begin(), group.end(), touches)) continue;
        const bool second_end = rng() % 2;
        const double qx = line[second_end ? 2 : 0], qy = line[second_end ? 3 : 1];
        std::vector<double> dists;
        for (const Circle& c : group) {
            double ax, ay, bx, by;
            const int n = LineCircleCross(line[0], line[1], line[2], line[3], c.cx, c.cy, c.r, ax,
                                          ay, bx, by);
            if (n >= 1) dists.push_back(Distance(qx, qy, ax, ay));
            if (n == 2) dists.push_back(Distance(qx, qy, bx, by));
        }
        // Bounds on the crossings' distances, exactly or within a few roundings, or anywhere.
        auto bound = [&] {
            const double d =
                dists.empty() || rng() % 4 == 0 ? scale * unit(rng) : dists[rng() % dists.size()];
            return d * (1 + (static_cast<double>(rng() % 5) - 2) * 1e-16 * (rng() % 2));
        };
        double window_lo = bound(), limit = bound();
        if (window_lo > limit) std::swap(window_lo, limit);
        if (rng() % 4 == 0) window_lo = 0;
        const double query_margin = margins ? 1e-12 * (std::fabs(line[0]) + std::fabs(line[1]) +
                                                       std::fabs(line[2]) + std::fabs(line[3]))
                                            : 0;
        const LineCrossingFrame frame(line[0], line[1], line[2], line[3], qx, qy);
        if (!frame.CrossingsOutside(lo, hi, ring, query_margin, window_lo, limit)) {
            ++kept;
            continue;
        }
        ++dropped;
        for (const double d : dists) {
            ASSERT_TRUE(d < window_lo || d > limit)
                << "round " << round << ": a crossing at " << d << " within [" << window_lo << ", "
                << limit << "] dropped";
        }
    }
    EXPECT_GT(dropped, 3000);
    EXPECT_GT(kept, 5000);
}

TEST(CandidateIndex, KeepsTheSameEntriesAsScanningTheList) {
    std::mt19937_64 rng(13);
    const double odd[] = {std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    for (int round = 0; round < 100; ++round) {
        CandidateList scanned, hashed;
        CandidateIndex index;
        for (int i = 0; i < 400; ++i) {
            double c[4];
            for (double& v : c) v = NearlyEqualCoord(rng);
            if (rng() % 50 == 0) c[rng() % 4] = odd[rng() % 2];
            if (rng() % 3 == 0 && !scanned.empty()) {  // an earlier entry, perhaps reversed
                const T2pField& e = scanned[rng() % scanned.size()];
                const bool reversed = rng() % 2;
                c[0] = reversed ? e.x2 : e.x1;
                c[1] = reversed ? e.y2 : e.y1;
                c[2] = reversed ? e.x1 : e.x2;
                c[3] = reversed ? e.y1 : e.y2;
                c[rng() % 4] += 0.6e-10 * static_cast<double>(rng() % 3);
            }
            // Room made ahead, as the search does once it knows how many segments come; the
            // entries already there must stay findable.
            if (i == 150 && round % 2 == 1) index.Reserve(hashed, 150 + rng() % 400);
            const bool added_scan = AddGapLine(scanned, c[0], c[1], c[2], c[3]);
            const bool added_hash = index.AddGapLine(hashed, c[0], c[1], c[2], c[3]);
            ASSERT_EQ(added_scan, added_hash) << "round " << round << ", entry " << i;
        }
    }
}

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

// Points that two annuli share, sampled densely, and ends on the first annulus: the bound must
// stay at or below every distance, and be useful (above 0) for many ends.
TEST(CrossingBound, NeverExceedsTheDistanceToASharedPoint) {
    std::mt19937_64 rng(15);
    std::uniform_real_distribution<double> unit(0, 1);
    int useful = 0;
    for (int round = 0; round < 400; ++round) {
        const double scale = round % 5 == 0 ? 1e-3 : (round % 7 == 0 ? 1e4 : 1);
        const double offset = round % 3 == 0 ? 1e7 : 0;
        auto annulus = [&] {
            const double outer = scale * (0.1 + 10 * unit(rng));
            const double inner = rng() % 2 ? outer : outer * unit(rng);
            return Annulus{offset + scale * 10 * unit(rng), offset + scale * 10 * unit(rng), inner,
                           outer};
        };
        const Annulus a = annulus(), b = annulus();
        const double ang = unit(rng) * 6.283185307179586;
        const double rx = a.inner + (a.outer - a.inner) * unit(rng);
        const double x = a.cx + rx * std::cos(ang), y = a.cy + rx * std::sin(ang);
        const double bound = SharedPointDistanceBound(x, y, a, b);
        double nearest = std::numeric_limits<double>::infinity();
        for (int k = 0; k < 20000; ++k) {
            const double t = unit(rng) * 6.283185307179586;
            const double r = a.inner + (a.outer - a.inner) * unit(rng);
            const double px = a.cx + r * std::cos(t), py = a.cy + r * std::sin(t);
            const double rb = std::sqrt((px - b.cx) * (px - b.cx) + (py - b.cy) * (py - b.cy));
            if (rb < b.inner || rb > b.outer) continue;
            nearest = std::min(nearest, Distance(x, y, px, py));
        }
        ASSERT_LE(bound, nearest) << "round " << round;
        if (bound > 0 && std::isfinite(nearest)) ++useful;
    }
    EXPECT_GT(useful, 50);
}

int CrossingCount(const Ellipse& a, const Ellipse& b) {
    return EllipseIntersections(a, b).n;
}

TEST(EllipsesApart, DecidesOnlyWhatTheCrossingSearchConfirms) {
    struct Case {
        const char* what;
        Ellipse a, b;
        bool apart;
    };
    const Case cases[] = {
        {"small circle beside", {100, 100, 20, 1, 0}, {123, 100, 2, 1, 0}, true},
        {"circle inside", {100, 100, 20, 1, 0}, {105, 100, 10, 1, 0}, true},
        {"circle around", {100, 100, 5, 1, 0}, {101, 100, 20, 1, 0}, true},
        {"tilted ellipses beside", {0, 0, 10, 0.3, 0.7}, {0, 9, 4, 0.5, 2.1}, true},
        {"crossing circles", {0, 0, 10, 1, 0}, {15, 0, 10, 1, 0}, false},
        {"touching circles", {0, 0, 10, 1, 0}, {15, 0, 5, 1, 0}, false},
        {"a gap of 1e-12", {0, 0, 10, 1, 0}, {15 + 1e-12, 0, 5, 1, 0}, false},
        {"no radius", {0, 0, 0, 1, 0}, {50, 0, 5, 1, 0}, false},
        {"NaN centre", {NAN, 0, 10, 1, 0}, {50, 0, 5, 1, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EllipsesApart(c.a, c.b), c.apart) << c.what;
        if (c.apart) {
            EXPECT_EQ(CrossingCount(c.a, c.b), 0) << c.what;
        }
    }
}

TEST(EllipsesApart, NeverHidesACrossing) {
    std::mt19937_64 rng(23);
    std::uniform_real_distribution<double> unit(0, 1);
    int certified = 0;
    for (int round = 0; round < 300; ++round) {
        const double offset = round % 4 == 0 ? 1e5 : 0;
        const Ellipse a{offset + 50 * unit(rng), offset + 50 * unit(rng), 1 + 20 * unit(rng),
                        round % 3 ? 1 : 0.2 + unit(rng), round % 2 ? 0 : 7 * unit(rng)};
        // The second ellipse's centre near the first's curve, so that many pairs nearly touch.
        const double ang = 6.283185307179586 * unit(rng);
        const double reach = a.r * (0.5 + unit(rng));
        // Now and then a tilt of many turns, whose difference with the other tilt would lose
        // digits.
        const double turns = round % 7 == 0 ? 6.283185307179586e12 : 0;
        const Ellipse b{a.cx + reach * std::cos(ang), a.cy + reach * std::sin(ang),
                        0.2 + 10 * unit(rng), round % 5 ? 1 : 0.2 + unit(rng),
                        7 * unit(rng) + turns};
        if (!EllipsesApart(a, b)) continue;
        ++certified;
        ASSERT_EQ(CrossingCount(a, b), 0) << "round " << round;
        ASSERT_EQ(CrossingCount(b, a), 0) << "round " << round;
    }
    EXPECT_GT(certified, 60);
}

// The in-place reordering against a stable copy by cell: every cell gets the same items (in
// any order), every item lands in its own cell's range, and `cell_of` moves with the items.
TEST(SortIntoCells, GivesEachCellTheItemsOfACopyByCell) {
    std::mt19937_64 random(17);
    for (const int cells : {1, 2, 7, 1000}) {
        for (const int n : {0, 1, 5, 3000}) {
            std::vector<int32_t> cell_of(n), items(n);
            for (int i = 0; i < n; ++i) {
                // Half the drawings crowd into the first cells, as a tiny drawing on a big grid.
                const int reach = i % 2 == 0 ? cells : std::min(cells, 3);
                cell_of[i] = static_cast<int32_t>(random() % static_cast<uint64_t>(reach));
                items[i] = i;
            }
            std::vector<int32_t> start(cells + 1, 0);
            for (const int32_t c : cell_of) ++start[c + 1];
            for (int c = 0; c < cells; ++c) start[c + 1] += start[c];
            std::vector<std::vector<int32_t>> by_cell(cells);
            for (int i = 0; i < n; ++i) by_cell[cell_of[i]].push_back(items[i]);

            SortIntoCells(items, cell_of, start);
            for (int c = 0; c < cells; ++c) {
                std::vector<int32_t> got(items.begin() + start[c], items.begin() + start[c + 1]);
                std::sort(got.begin(), got.end());
                EXPECT_EQ(got, by_cell[c]) << cells << " cells, " << n << " items, cell " << c;
                for (int32_t k = start[c]; k < start[c + 1]; ++k) EXPECT_EQ(cell_of[k], c);
            }
        }
    }
}

// Boxes kept in single precision: a point exactly on the edge of a box whose edges no float
// holds is still found; a box beyond the range of floats, one across the drawing and the boxes
// of a crowded cell are handed back, and the rest of that cell's boxes are still found.
TEST(BoxIndex, FindsOrHandsBackEveryBoxHoldingThePointLikeTestingEveryBox) {
    std::mt19937_64 random(19);
    std::uniform_real_distribution<double> at(-1000, 1000), side(0, 5);
    std::vector<BoxIndex::Box> boxes;
    for (int i = 0; i < 2000; ++i) {
        const double x = at(random), y = at(random);
        boxes.push_back({x, y, x + side(random), y + side(random)});
    }
    boxes.push_back({0.1, 0.1, 0.1, 0.1});  // a point no float holds
    boxes.push_back({-3e38, -1, 1e39, 1});  // beyond the range of floats
    boxes.push_back({-1e300, 1e300, -1e300, 1e300});
    boxes.push_back({-1000, 3, 1000, 3.5});  // across the drawing
    const size_t first_crowded = boxes.size();
    for (int i = 0; i < 100; ++i) boxes.push_back({500.25, 500.25, 500.5, 500.5});
    std::vector<BoxIndex::Item> items;
    std::vector<BoxIndex::WideItem> wide;
    for (size_t k = 0; k < boxes.size(); ++k) BoxIndex::Add(boxes[k], k, items, wide);
    EXPECT_EQ(wide.size(), 2u);
    BoxIndex index(std::move(items), std::move(wide));
    std::vector<uint64_t> handed_back = index.TakeUngridded();
    std::sort(handed_back.begin(), handed_back.end());
    for (const uint64_t k : {first_crowded - 3, first_crowded - 2, first_crowded - 1, first_crowded,
                             first_crowded + 99}) {
        EXPECT_TRUE(std::binary_search(handed_back.begin(), handed_back.end(), k)) << k;
    }
    EXPECT_LT(handed_back.size(), 200u);

    std::vector<std::array<double, 2>> points;
    for (const auto& b : boxes) {  // the corners: on the edges exactly
        points.push_back({b[0], b[1]});
        points.push_back({b[2], b[3]});
    }
    for (int i = 0; i < 2000; ++i) points.push_back({at(random), at(random)});
    points.push_back({0.1, 0.1});
    points.push_back({5e38, 0});
    points.push_back({500.3, 500.3});
    for (const auto& p : points) {
        std::vector<uint64_t> found, expected;
        index.AnyHolding(p[0], p[1], [&](uint64_t key) {
            found.push_back(key);
            return false;
        });
        found.insert(found.end(), handed_back.begin(), handed_back.end());
        for (size_t k = 0; k < boxes.size(); ++k) {
            const auto& b = boxes[k];
            if (b[0] <= p[0] && b[1] <= p[1] && b[2] >= p[0] && b[3] >= p[1]) {
                expected.push_back(k);
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        // Outward rounding may add a box that only nearly holds the point, never drop one.
        EXPECT_TRUE(std::includes(found.begin(), found.end(), expected.begin(), expected.end()))
            << p[0] << " " << p[1];
    }
}

// Items made of ties (copies of one box, rings about one centre, boxes that no float holds,
// boxes beyond the range of floats) in trees of every depth: a leaf alone, the first levels
// alone, and subtrees below them. Every item whose box and ring hold the point is found, with
// its other key, however the items were grouped.
TEST(RingBoxTree, FindsEveryItemWhoseBoxAndRingHoldThePointLikeTestingEveryItem) {
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> at(-100, 100), side(0, 8), radius(0, 30);
    for (const size_t n : {1, 7, 9, 100, 5000}) {
        std::vector<RingBoxTree::Item> items;
        for (size_t k = 0; k < n; ++k) {
            RingBoxTree::Box box;
            Ring ring;
            switch (k % 5) {
                case 0:  // a copy of one box
                    box = {0.1, 0.1, 0.3, 0.7};
                    ring = {0.2, 0.4, 0, 0.5};
                    break;
                case 1: {  // about one centre
                    const double r = radius(random);
                    box = {-r - 0.1, -r - 0.1, r + 0.1, r + 0.1};
                    ring = {0, 0, std::max(0.0, r - 0.1), r + 0.1};
                    break;
                }
                case 2:
                    if (k % 7 == 2) {  // beyond the range of floats
                        box = {-1e300, -1, 1e39, 1};
                        ring = {0, 0, 0, std::numeric_limits<double>::infinity()};
                        break;
                    }
                    [[fallthrough]];
                default: {
                    const double x = at(random), y = at(random), w = side(random), h = side(random);
                    box = {x, y, x + w, y + h};
                    ring = {x + w / 2, y + h / 2, 0, std::hypot(w, h) / 2};
                }
            }
            items.push_back(RingBoxTree::MakeItem(box, ring, k, k + 1000000));
        }
        const RingBoxTree tree(items);

        std::vector<std::array<double, 2>> points;
        for (const auto& it : items) {  // on the edges of the boxes and the rings exactly
            points.push_back({it.box[0], it.box[1]});
            points.push_back({it.box[2], it.box[3]});
            points.push_back({it.ring.cx + it.ring.outer, it.ring.cy});
            points.push_back({it.ring.cx, it.ring.cy - it.ring.inner});
        }
        for (int i = 0; i < 500; ++i) points.push_back({at(random), at(random)});
        for (const auto& p : points) {
            std::vector<uint64_t> found, expected;
            tree.AnyNear(p[0], p[1], [&](uint64_t key, uint64_t other) {
                EXPECT_EQ(other, key + 1000000);
                found.push_back(key);
                return false;
            });
            for (const auto& it : items) {
                const auto& b = it.box;
                const double d = std::hypot(p[0] - it.ring.cx, p[1] - it.ring.cy);
                if (b[0] <= p[0] && b[1] <= p[1] && b[2] >= p[0] && b[3] >= p[1] &&
                    d <= it.ring.outer && d >= it.ring.inner) {
                    expected.push_back(it.key);
                }
            }
            std::sort(found.begin(), found.end());
            EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end());
            EXPECT_TRUE(std::includes(found.begin(), found.end(), expected.begin(), expected.end()))
                << n << " items, at " << p[0] << " " << p[1];
        }
        // found() ends the walk: only the item it accepted is called for after it.
        if (n > 1) {
            size_t calls = 0;
            EXPECT_TRUE(tree.AnyNear(0.2, 0.4, [&](uint64_t, uint64_t) { return ++calls == 2; }));
            EXPECT_EQ(calls, 2u);
        }
    }
}

}  // namespace
}  // namespace g513
