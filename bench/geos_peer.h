// SPDX-License-Identifier: MIT
// The obvious GIS way to find, for every line end, the nearest other line end within the longest
// gap: a GEOS STRtree over the end points with one nearest query per end. A yardstick for the
// search phase of the gap filling, built only where GEOS is installed.
#pragma once

#include "bench/peer_times.h"
#include "exchange/jgdata.h"

namespace g513::bench {

PeerTimes GeosNearestEnds(const TJGdata& JG, double longest);

}  // namespace g513::bench
