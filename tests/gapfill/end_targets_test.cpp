// SPDX-License-Identifier: MIT
// The targets by end: what each worker records comes back for its end, from whichever worker's
// list, and a drawing with more ends than the 4-byte slots can tell apart is refused.
#include "gapfill/search/end_targets.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace g513 {
namespace {

TEST(EndTargets, EachEndGetsBackWhatItsWorkerRecorded) {
    EndTargets targets(40, 10);  // 100 ends
    for (size_t end = 0; end < 100; end += 3) {
        const int worker = static_cast<int>(end % kMaxWorkers);
        targets.Record(end, worker, EndTarget{true, 1.0, double(end), -double(end)});
    }
    // No segment, so no target kept.
    targets.Record(1, 0, EndTarget{true, 0.0, 5, 5});
    targets.Record(2, 0, EndTarget{false, 1.0, 5, 5});
    size_t kept = 0;
    for (size_t end = 0; end < 100; ++end) {
        const auto* t = targets.At(end);
        if (end % 3 != 0) {
            EXPECT_EQ(t, nullptr) << end;
            continue;
        }
        ASSERT_NE(t, nullptr) << end;
        EXPECT_EQ((*t)[0], double(end));
        EXPECT_EQ((*t)[1], -double(end));
        ++kept;
    }
    EXPECT_EQ(targets.Count(), kept);
}

TEST(EndTargets, TooManyEndsForTheSlotsAreRefusedBeforeAnyAllocation) {
    const size_t most = EndTargets::kMostEnds;
    EXPECT_THROW(EndTargets(most / 2 + 1, 0), std::length_error);
    EXPECT_THROW(EndTargets(0, most / 2 + 1), std::length_error);
    EXPECT_THROW(EndTargets(most / 4 + 1, most / 4 + 1), std::length_error);
    EXPECT_THROW(EndTargets(SIZE_MAX / 2, SIZE_MAX / 2), std::length_error);
}

}  // namespace
}  // namespace g513
