// SPDX-License-Identifier: MIT
// The hashed duplicate test against the scan of the candidate list.
#include "gapfill/candidates/candidate_index.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <random>

#include "gapfill/candidates/candidate_list.h"

namespace g513 {
namespace {

// Coordinates that sit on and around the cells of the hash, at the switch to exact codes, and
// differ by about the equality tolerance.
double NearlyEqualCoord(std::mt19937_64& rng) {
    static const double bases[] = {0,    1e-4,        3e-4,         -2e-4,
                                   12.5, 536870912.0, -536870911.9, 1e8 + 0.25};
    static const double nudges[] = {0, 0, 5e-11, -5e-11, 1e-10, -1e-10, 1.5e-10, 3e-11};
    return bases[rng() % std::size(bases)] + nudges[rng() % std::size(nudges)];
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

}  // namespace
}  // namespace g513
