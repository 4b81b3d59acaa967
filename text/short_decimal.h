// SPDX-License-Identifier: MIT
// The shortcut of TextToReal for the numbers exchange files are made of: an optional '-' and at
// most 19 digits with at most one '.' among them, as CAD programs write coordinates. Such a
// number is read in one pass over its text and converted without the general machinery.
#pragma once

#include <string_view>

namespace g513 {

// True, with `value` the double TextToReal gives for `text`, bit for bit, when `text` has the
// short form above; false for any other text (blanks, '+', an exponent, more digits), which
// the caller then hands to TextToReal's general path.
bool ReadShortDecimal(std::string_view text, double& value);

}  // namespace g513
