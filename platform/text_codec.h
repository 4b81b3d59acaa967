// SPDX-License-Identifier: MIT
// Decoding of a whole text file by its byte-order mark, and encoding of a text for writing.
// Inside the program every text is UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace g513 {

enum class TextEncoding { ansi, utf8_bom, utf16le_bom, utf16be_bom };

struct DecodedText {
    std::string utf8;       // the text without its mark, cut at the first NUL
    TextEncoding encoding;  // what the mark said
};

// EF BB BF is UTF-8, FF FE UTF-16 LE, FE FF UTF-16 BE, tested in that order; anything else is
// the ANSI code page. Invalid sequences become U+FFFD; an odd last byte of UTF-16 is dropped.
DecodedText DecodeText(std::string_view bytes);

// UTF-8 with its mark when `utf8` is true, else the ANSI code page without a mark (with the
// UTF-8 mark when that code page is UTF-8 itself).
std::string EncodeText(std::string_view text, bool utf8);

// Replaces every ill-formed sequence of a UTF-8 text by U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);

// One piece of a text file read in pieces.
struct TextPiece {
    std::string_view utf8;     // whole lines of the decoded text, valid during the call only
    std::uint64_t bytes_done;  // bytes of the file up to the end of this piece
    // The bytes of the file the text takes: its size when it was opened, or up to the NUL that
    // ends the text once one has been found.
    std::uint64_t file_size;
};

// Reads a text file as DecodeText decodes it, but in pieces of about `piece_bytes` of the file,
// so that neither the file nor its decoded text is ever held whole: a text that needs no
// decoding (ASCII in the ANSI code page, well-formed UTF-8) is handed on where it was read.
// `take` receives the pieces in order; together they are exactly DecodeText(whole file).utf8,
// and every piece but the last ends just after a CR or LF, so that no line is split. `encoding`
// says what the mark said. Should the file fail part-way, some pieces may have been taken
// already, and the result is `unreadable`.
platform::ReadResult ReadTextInPieces(std::string_view path, std::size_t piece_bytes,
                                      const std::function<void(const TextPiece&)>& take,
                                      TextEncoding& encoding);

}  // namespace g513
