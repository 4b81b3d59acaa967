// SPDX-License-Identifier: MIT
// The GEOS peer of the search phase: STRtree over line end points, nearest query per end.
#include "bench/geos_peer.h"

#include <geos_c.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace g513::bench {

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct EndItem {
    double x, y;
    int32_t line;
};

// The ends of the searched line itself are no targets, as in the gap search.
int EndDistance(const void* a, const void* b, double* distance, void*) {
    const auto* p = static_cast<const EndItem*>(a);
    const auto* q = static_cast<const EndItem*>(b);
    if (p->line == q->line) {
        *distance = std::numeric_limits<double>::max();
    } else {
        const double dx = q->x - p->x, dy = q->y - p->y;
        *distance = std::sqrt(dx * dx + dy * dy);
    }
    return 1;
}

}  // namespace

PeerTimes GeosNearestEnds(const TJGdata& JG, double longest) {
    PeerTimes t;
    GEOSContextHandle_t h = GEOS_init_r();
    auto start = Clock::now();
    std::vector<EndItem> items;
    items.reserve(2 * JG.EntLine.size());
    for (int32_t i = 0; i < JG.EntLineN(); ++i) {
        items.push_back({JG.EntLine[i].x1, JG.EntLine[i].y1, i});
        items.push_back({JG.EntLine[i].x2, JG.EntLine[i].y2, i});
    }
    std::vector<GEOSGeometry*> points;
    points.reserve(items.size());
    GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
    for (EndItem& e : items) {
        points.push_back(GEOSGeom_createPointFromXY_r(h, e.x, e.y));
        GEOSSTRtree_insert_r(h, tree, points.back(), &e);
    }
    // The tree is built on the first query; one on an empty spot leaves that out of the timing.
    if (!items.empty()) {
        EndItem probe{items[0].x, items[0].y, -1};
        GEOSSTRtree_nearest_generic_r(h, tree, &probe, points[0], EndDistance, nullptr);
    }
    t.build_ms = MsSince(start);

    start = Clock::now();
    for (size_t i = 0; i < items.size(); ++i) {
        const void* nearest =
            GEOSSTRtree_nearest_generic_r(h, tree, &items[i], points[i], EndDistance, nullptr);
        if (!nearest) continue;
        double d = 0;
        EndDistance(&items[i], nearest, &d, nullptr);
        if (d <= longest) ++t.found;
    }
    t.query_ms = MsSince(start);

    GEOSSTRtree_destroy_r(h, tree);
    for (GEOSGeometry* g : points) GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
    return t;
}

}  // namespace g513::bench
