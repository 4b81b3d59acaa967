// SPDX-License-Identifier: MIT
// Adding to the candidate list: duplicates in either direction within 1e-10 are not added.
#include "gapfill/candidates/candidate_list.h"

#include <gtest/gtest.h>

namespace g513 {
namespace {

TEST(AddGapLine, KeepsOneEntryPerSegmentWhateverItsDirection) {
    struct Case {
        const char* name;
        T2pField offered;
        bool added;
    };
    // Each offer meets one stored segment from (10, 0) to (10.5, 0). Doubles near 10 lie about
    // 1.8e-15 apart, so offsets of 0.9e-10 and 1.1e-10 stay on their own sides of the tolerance.
    const Case cases[] = {
        {"same direction", {10, 0, 10.5, 0}, false},
        {"reversed", {10.5, 0, 10, 0}, false},
        {"within 1e-10", {10 + 0.9e-10, 0, 10.5, -0.9e-10}, false},
        {"reversed within 1e-10", {10.5, 0.9e-10, 10, 0}, false},
        {"beyond 1e-10", {10 + 1.1e-10, 0, 10.5, 0}, true},
        {"one shared end", {10, 0, 10.5, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list per case, so that a segment added by one case cannot make a later one a
        // duplicate.
        CandidateList sl{{10, 0, 10.5, 0}};
        EXPECT_EQ(AddGapLine(sl, c.offered.x1, c.offered.y1, c.offered.x2, c.offered.y2), c.added);
        // Stops here on a wrong size, since sl[1] is read below.
        ASSERT_EQ(sl.size(), c.added ? 2u : 1u);
        EXPECT_EQ(sl[0].x1, 10);  // the entry already there is left as it was
        if (c.added) {
            // Compared exactly: the new entry keeps the offered coordinates and direction, without
            // rounding.
            EXPECT_EQ(sl[1].x1, c.offered.x1);
            EXPECT_EQ(sl[1].y1, c.offered.y1);
            EXPECT_EQ(sl[1].x2, c.offered.x2);
            EXPECT_EQ(sl[1].y2, c.offered.y2);
            EXPECT_EQ(sl[1].mode, 0);
        }
    }
}

TEST(AddGapLine, ComparesWithEveryEntry) {
    CandidateList sl;
    EXPECT_TRUE(AddGapLine(sl, 0, 0, 1, 0));
    EXPECT_TRUE(AddGapLine(sl, 5, 5, 6, 5));
    EXPECT_TRUE(AddGapLine(sl, 9, 9, 9, 8));
    // The middle entry reversed: comparing with only the first or last entry would add it.
    EXPECT_FALSE(AddGapLine(sl, 6, 5, 5, 5));
    EXPECT_EQ(sl.size(), 3u);
}

}  // namespace
}  // namespace g513
