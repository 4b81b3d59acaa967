// SPDX-License-Identifier: MIT
// What a C++ developer would reach for to find, for every line end, the nearest other end within
// the longest gap: a nanoflann k-d tree over the end points (leaves of ten, its default), built
// once, and one nearest query per end on one thread, with a result set that passes over the ends
// of the searched line itself and looks no farther than the longest gap. A yardstick for the
// search phase of the gap filling, built only where nanoflann (libnanoflann-dev) is installed.
#pragma once

#include "bench/peer_times.h"
#include "exchange/jgdata.h"

namespace g513::bench {

PeerTimes NanoflannNearestEnds(const TJGdata& JG, double longest);

}  // namespace g513::bench
