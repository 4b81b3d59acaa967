// SPDX-License-Identifier: MIT
// What a peer of the search phase reports: the time to build its index, the time of its queries
// (one per line end: the nearest other end within the longest gap), and how many ends found one.
#pragma once

namespace g513::bench {

struct PeerTimes {
    double build_ms = 0;  // creating the points and the index
    double query_ms = 0;  // one nearest query per line end
    long found = 0;       // ends whose nearest other end lies within the longest gap
};

}  // namespace g513::bench
