// SPDX-License-Identifier: MIT
// The rule that decides whether the two bounds a user typed can run the pass: the dialog's OK
// check. The dialog and the batch command both ask it and put its verdict into their own words.
#pragma once

#include <string_view>

#include "gapfill/gap_types.h"

namespace g513 {

// In the order the check runs: the shortest gap is judged before the longest is read.
enum class BoundsVerdict {
    accepted,
    min_not_a_number,  // only where negatives are refused; otherwise such a text reads as 0
    min_negative,
    min_too_short,  // no length: below 1e-10
    max_not_a_number,
    max_negative,
    max_too_short,
    max_not_above_min,  // not more than 1e-10 longer than the shortest
};

// The dialog counts a negative bound by its absolute value; the batch command refuses it.
enum class NegativeBounds { absolute_value, refused };

struct BoundsCheck {
    BoundsVerdict verdict = BoundsVerdict::accepted;
    // The shortest gap as read (the dialog keeps it even when refused), and the longest as read
    // once the shortest was accepted.
    GapBounds bounds;
};

BoundsCheck CheckGapBounds(std::string_view min_text, std::string_view max_text,
                           NegativeBounds negatives);

// True for the verdicts against the shortest gap, given before the longest is read.
bool AgainstMinimum(BoundsVerdict verdict);

}  // namespace g513
