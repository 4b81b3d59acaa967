// SPDX-License-Identifier: MIT
// The nanoflann peer of the search phase: a k-d tree over the line end points, one nearest query
// per end.
#include "bench/nanoflann_peer.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nanoflann.hpp>
#include <vector>

namespace g513::bench {

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The end points, 2 i and 2 i + 1 those of line i, as nanoflann's dataset adaptor reads them.
struct EndCloud {
    std::vector<double> xy;
    size_t kdtree_get_point_count() const { return xy.size() / 2; }
    double kdtree_get_pt(size_t i, size_t dim) const { return xy[2 * i + dim]; }
    template <class Box>
    bool kdtree_get_bbox(Box&) const {
        return false;
    }
};

using EndTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, EndCloud>,
                                                    EndCloud, 2, size_t>;

// The nearest end of another line than `line` within a squared distance, as nanoflann's result
// sets are asked: the worst distance still wanted, and each point met.
class NearestOtherEnd {
  public:
    NearestOtherEnd(size_t line, double limit2) : line_(line), worst_(limit2) {}
    bool full() const { return true; }
    double worstDist() const { return worst_; }
    bool addPoint(double distance2, size_t end) {
        if (end / 2 != line_ && distance2 < worst_) {
            worst_ = distance2;
            found_ = true;
        }
        return true;
    }
    bool found() const { return found_; }

  private:
    size_t line_;
    double worst_;
    bool found_ = false;
};

}  // namespace

PeerTimes NanoflannNearestEnds(const TJGdata& JG, double longest) {
    PeerTimes t;
    auto start = Clock::now();
    EndCloud cloud;
    cloud.xy.reserve(4 * JG.EntLine.size());
    for (const TEntLine& l : JG.EntLine) {
        cloud.xy.insert(cloud.xy.end(), {l.x1, l.y1, l.x2, l.y2});
    }
    const EndTree tree(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    t.build_ms = MsSince(start);

    start = Clock::now();
    // An end exactly at the longest gap still counts.
    const double limit2 = std::nextafter(longest * longest, std::numeric_limits<double>::max());
    const nanoflann::SearchParams params;
    for (size_t end = 0; end < cloud.kdtree_get_point_count(); ++end) {
        NearestOtherEnd nearest(end / 2, limit2);
        tree.findNeighbors(nearest, &cloud.xy[2 * end], params);
        if (nearest.found()) ++t.found;
    }
    t.query_ms = MsSince(start);
    return t;
}

}  // namespace g513::bench
