// SPDX-License-Identifier: MIT
// Generated texts in the four encodings of the exchange file; see drawing_encodings.h.
#include "bench/drawing_encodings.h"

#include "platform/platform.h"

namespace g513::bench {

namespace {

// The code point of the well-formed sequence at `pos`, which moves past it.
char32_t NextCodePoint(std::string_view utf8, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(utf8[pos++]);
    if (lead < 0x80) return lead;
    const int trail = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    // The lead byte of a longer sequence holds fewer payload bits: the mask is 0x1F for one
    // trailing byte, 0x0F for two and 0x07 for three. Each trailing byte then adds six bits.
    char32_t cp = lead & (0x3F >> trail);
    for (int k = 0; k < trail; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[pos++]) & 0x3F);
    return cp;
}

// Appends one 16-bit unit as two bytes. `unit` must be below 0x10000, since higher bits are
// dropped.
void AppendUnit(std::string& out, char32_t unit, bool big_endian) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
}

std::string Utf16WithMark(std::string_view utf8, bool big_endian) {
    std::string out;
    // Two bytes for the mark and at most two for each UTF-8 byte: a four-byte sequence becomes
    // four bytes, a shorter one two.
    out.reserve(2 + 2 * utf8.size());
    AppendUnit(out, 0xFEFF, big_endian);
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, pos);
        if (cp < 0x10000) {
            AppendUnit(out, cp, big_endian);
        } else {
            // Past 0xFFFF a code point takes a surrogate pair carrying ten bits each: 0x1F600 less
            // 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
            AppendUnit(out, 0xD800 + ((cp - 0x10000) >> 10), big_endian);
            AppendUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), big_endian);
        }
    }
    return out;
}

}  // namespace

std::string EncodeDrawing(std::string_view utf8, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::ansi:
            return platform::Utf8ToAnsi(utf8);
        case TextEncoding::utf8_bom:
            return "\xEF\xBB\xBF" + std::string(utf8);
        case TextEncoding::utf16le_bom:
            return Utf16WithMark(utf8, false);
        case TextEncoding::utf16be_bom:
            return Utf16WithMark(utf8, true);
    }
    // Reached only by a value outside the enumerators listed above.
    return {};
}

const char* EncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::ansi:
            return "cp932";
        case TextEncoding::utf8_bom:
            return "utf8";
        case TextEncoding::utf16le_bom:
            return "utf16le";
        case TextEncoding::utf16be_bom:
            return "utf16be";
    }
    return "?";
}

}  // namespace g513::bench
