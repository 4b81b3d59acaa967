// Decoding of a whole text file by its byte-order mark, and encoding of a text for writing.
// Inside the program every text is UTF-8.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace g513
