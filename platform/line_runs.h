// SPDX-License-Identifier: MIT
// Splits a text in an ASCII-compatible multibyte code page into the parts that need a
// conversion and the parts that can be copied as they are.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/utf8.h"

namespace g513::platform {

// Calls `copy(part)` for every stretch of pure ASCII and `convert(part)` for every stretch
// that holds a byte >= 0x80. Converted stretches are whole lines (cut only before a CR or LF):
// a trail byte of a double-byte character may lie in the ASCII range, but never CR or LF, so
// a cut there cannot split a character. The parts, in order, make up the whole text.
template <typename Copy, typename Convert>
void ForEachLineRun(std::string_view text, Copy&& copy, Convert&& convert) {
    std::size_t done = 0;
    while (done < text.size()) {
        const std::size_t high = utf8::SkipAscii(text, done);
        if (high == text.size()) {
            copy(text.substr(done));
            return;
        }
        std::size_t lineStart = text.find_last_of("\r\n", high);
        lineStart =
            (lineStart == std::string_view::npos || lineStart < done) ? done : lineStart + 1;
        std::size_t lineEnd = text.find_first_of("\r\n", high);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        if (lineStart > done) copy(text.substr(done, lineStart - done));
        convert(text.substr(lineStart, lineEnd - lineStart));
        done = lineEnd;
    }
}

}  // namespace g513::platform
