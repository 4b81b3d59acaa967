// SPDX-License-Identifier: MIT
// The bytes of a generated exchange-file text in each encoding the reader tells by its mark, so
// that tests and benchmarks can read one drawing as the host may write it.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace g513::bench {

// `utf8` (without a mark, well-formed) in `encoding`: the ANSI code page without a mark, or
// UTF-8, UTF-16 LE or UTF-16 BE with theirs.
std::string EncodeDrawing(std::string_view utf8, TextEncoding encoding);

// A short name of the encoding for tables and file names: "cp932", "utf8", "utf16le", "utf16be".
const char* EncodingName(TextEncoding encoding);

}  // namespace g513::bench
