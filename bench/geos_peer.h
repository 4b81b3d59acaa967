// SPDX-License-Identifier: MIT
// The obvious GIS way to find, for every line end, the nearest other line end within the longest
// gap: a GEOS STRtree over the end points with one nearest query per end. A yardstick for the
// search phase of the gap filling, built only where GEOS is installed.
#pragma once

#include "exchange/jgdata.h"

namespace g513::bench {

struct PeerTimes {
    double build_ms = 0;  // creating the points and the tree
    double query_ms = 0;  // one nearest query per line end
    long found = 0;       // ends whose nearest other end lies within the longest gap
};

PeerTimes GeosNearestEnds(const TJGdata& JG, double longest);

}  // namespace g513::bench
