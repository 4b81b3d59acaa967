// SPDX-License-Identifier: MIT
// UTF-8 sequence checks shared by the text codec and the code-page conversions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace g513::utf8 {

// The replacement character U+FFFD in UTF-8.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Sequence {
    std::size_t length;  // bytes of the sequence, or of its maximal ill-formed subpart (>= 1)
    bool valid;
};

// Examines the sequence starting at `pos` (< text.size()). An ill-formed sequence reports the
// length of its maximal subpart, so that one U+FFFD replaces it, as Unicode recommends.
Sequence SequenceAt(std::string_view text, std::size_t pos);

// Index of the first byte at or after `pos` that is not ASCII, or text.size(); reads eight
// bytes at a time since the texts are mostly ASCII.
std::size_t SkipAscii(std::string_view text, std::size_t pos);

// Writes the UTF-8 form of a code point (not a surrogate, at most U+10FFFF) at `out`, which
// has room for 4 bytes; returns the end.
char* PutCodePoint(char* out, char32_t cp);

}  // namespace g513::utf8
