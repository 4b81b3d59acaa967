// SPDX-License-Identifier: MIT
// The OK check of the two bounds: its verdict, and the bounds as read, for the dialog's rule
// (a negative bound counts by its size, a text that is no number reads as 0) and the batch
// command's (both refused).
#include "gapfill/bounds_check.h"

#include <gtest/gtest.h>

#include <string_view>

namespace g513 {
namespace {

using enum BoundsVerdict;
constexpr NegativeBounds kDialog = NegativeBounds::absolute_value;
constexpr NegativeBounds kBatch = NegativeBounds::refused;

struct Case {
    std::string_view min, max;
    NegativeBounds negatives;
    BoundsVerdict verdict;
    double ll1, ll2;
};

TEST(CheckGapBounds, TableOfVerdicts) {
    const Case cases[] = {
        {"0.1", "1", kDialog, accepted, 0.1, 1},
        {"0.1", "1", kBatch, accepted, 0.1, 1},
        {"-0.5", "-2", kDialog, accepted, 0.5, 2},   // by their size
        {"1e-10", "1", kBatch, accepted, 1e-10, 1},  // the host's smallest length is one
        {"1", "1.0000000002", kBatch, accepted, 1, 1.0000000002},
        // The shortest gap: no number, negative, no length. The longest is not read then.
        {"abc", "xyz", kBatch, min_not_a_number, 0, 0},
        {"", "1", kBatch, min_not_a_number, 0, 0},
        {"abc", "1", kDialog, min_too_short, 0, 0},  // the dialog reads it as 0
        {"-0.5", "2", kBatch, min_negative, -0.5, 0},
        {"0", "1", kDialog, min_too_short, 0, 0},
        {"1e-11", "1", kBatch, min_too_short, 1e-11, 0},
        // The longest gap, read once the shortest passed.
        {"0.1", "x", kBatch, max_not_a_number, 0.1, 0},
        {"0.1", "x", kDialog, max_too_short, 0.1, 0},
        {"0.1", "-2", kBatch, max_negative, 0.1, -2},
        {"0.1", "0", kDialog, max_too_short, 0.1, 0},
        // Not more than the host's smallest length above the shortest.
        {"1", "1", kDialog, max_not_above_min, 1, 1},
        {"1", "1.0000000001", kBatch, max_not_above_min, 1, 1.0000000001},
        {"2", "1", kDialog, max_not_above_min, 2, 1},
        {"-2", "1", kDialog, max_not_above_min, 2, 1},
    };
    for (const Case& c : cases) {
        const BoundsCheck check = CheckGapBounds(c.min, c.max, c.negatives);
        const auto which = ::testing::Message() << "\"" << c.min << "\", \"" << c.max << "\"";
        EXPECT_EQ(check.verdict, c.verdict) << which;
        EXPECT_EQ(check.bounds.shortest, c.ll1) << which;
        EXPECT_EQ(check.bounds.longest, c.ll2) << which;
    }
}

TEST(AgainstMinimum, OnlyTheShortestGapsVerdicts) {
    const struct {
        BoundsVerdict verdict;
        bool against_min;
    } cases[] = {
        {accepted, false},      {min_not_a_number, true},   {min_negative, true},
        {min_too_short, true},  {max_not_a_number, false},  {max_negative, false},
        {max_too_short, false}, {max_not_above_min, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AgainstMinimum(c.verdict), c.against_min) << static_cast<int>(c.verdict);
    }
}

}  // namespace
}  // namespace g513
