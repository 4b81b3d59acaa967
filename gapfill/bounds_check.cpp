// SPDX-License-Identifier: MIT
// The dialog's OK check on the two bounds, shared by every caller.
#include "gapfill/bounds_check.h"

#include <cmath>

#include "geometry/tolerances.h"
#include "text/conversions.h"

namespace g513 {

namespace {

// Lets ReadBound serve both bounds: each set holds the verdicts to give for one of them.
struct BoundVerdicts {
    BoundsVerdict not_a_number, negative, too_short;
};

// Filled by position: the three fields share one type, so a swapped pair would still compile and
// report the wrong reason.
constexpr BoundVerdicts kMinVerdicts = {BoundsVerdict::min_not_a_number,
                                        BoundsVerdict::min_negative, BoundsVerdict::min_too_short};
constexpr BoundVerdicts kMaxVerdicts = {BoundsVerdict::max_not_a_number,
                                        BoundsVerdict::max_negative, BoundsVerdict::max_too_short};

BoundsVerdict ReadBound(std::string_view text, NegativeBounds negatives,
                        const BoundVerdicts& verdicts, double& value) {
    const bool number = ReadReal(text, value);
    if (negatives == NegativeBounds::refused) {
        if (!number) return verdicts.not_a_number;
        if (value < 0) return verdicts.negative;
    }
    // With absolute_value, "-5" goes on as 5, and a text that is no number, read as 0, ends as too
    // short.
    value = std::fabs(value);
    return value < kNoLength ? verdicts.too_short : BoundsVerdict::accepted;
}

}  // namespace

BoundsCheck CheckGapBounds(std::string_view min_text, std::string_view max_text,
                           NegativeBounds negatives) {
    BoundsCheck check;
    check.verdict = ReadBound(min_text, negatives, kMinVerdicts, check.bounds.shortest);
    if (check.verdict != BoundsVerdict::accepted) return check;
    check.verdict = ReadBound(max_text, negatives, kMaxVerdicts, check.bounds.longest);
    if (check.verdict != BoundsVerdict::accepted) return check;
    // Bounds of 5 and 5 fail, 5 and 5.1 pass; the negated form also turns away a NaN, for which >
    // is false.
    if (!(check.bounds.longest - kNoLength > check.bounds.shortest))
        check.verdict = BoundsVerdict::max_not_above_min;
    return check;
}

// A new verdict on the shortest gap must be added here as well.
bool AgainstMinimum(BoundsVerdict verdict) {
    return verdict == BoundsVerdict::min_not_a_number || verdict == BoundsVerdict::min_negative ||
           verdict == BoundsVerdict::min_too_short;
}

}  // namespace g513
