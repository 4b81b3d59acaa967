// SPDX-License-Identifier: MIT
// Decoding, encoding and finding the names of a drawing.
#include "dxf/names.h"

#include <charconv>

#include "platform/platform.h"
#include "platform/text_codec.h"
#include "platform/utf8.h"

namespace g513::dxf {

namespace {

// Converts names between the encoding of the file and UTF-8, and finds the index of a name while
// decoding as seldom as it can. Decoding brings the bytes to UTF-8 first and replaces the escapes
// after that; encoding for a file that is not in UTF-8 writes escapes instead of code page bytes.
// A lookup tries the last spelling, then the spellings seen, then the lower-case key, so that
// spellings differing in case share one index.
constexpr int kFirstUtf8Version = 1021;  // R2007

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The value of "\U+XXXX" at `pos` of `text` (four hexadecimal digits), or -1.
int EscapeAt(std::string_view text, std::size_t pos) {
    if (text.substr(pos, 3) != "\\U+" || pos + 7 > text.size()) return -1;
    const std::string_view digits = text.substr(pos + 3, 4);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + 4, value, 16);
    // The end is checked as well, since from_chars stops quietly at the first character that is no
    // hexadecimal digit: "00G1" would pass as 0. Four digits give at most 0xFFFF, so -1 cannot be
    // a value.
    return error == std::errc() && end == digits.data() + 4 ? static_cast<int>(value) : -1;
}

void AppendCodePoint(std::string& out, char32_t c) {
    char bytes[4];
    out.append(bytes, utf8::PutCodePoint(bytes, c));
}

// The code point of the well-formed sequence of `length` bytes at `p`.
char32_t CodePointOf(const char* p, std::size_t length) {
    const auto byte = [p](std::size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(p[k]));
    };
    if (length == 1) return byte(0);
    static constexpr char32_t kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t c = byte(0) & kLeadMask[length];
    // Each further byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(k) & 0x3F);
    return c;
}

void AppendEscape(std::string& out, unsigned unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// Replaces the escapes by their characters; a pair of escaped surrogates is one character, a
// lone one is U+FFFD.
std::string Unescaped(std::string_view text) {
    if (text.find("\\U+") == std::string_view::npos) return std::string(text);
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const int unit = EscapeAt(text, pos);
        if (unit < 0) {
            out += text[pos++];
            continue;
        }
        pos += 7;
        char32_t c = static_cast<char32_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const int low = EscapeAt(text, pos);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Without a low half,
                // pos stays behind the first escape, and what follows is read on its own.
                c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                    (static_cast<char32_t>(low) - 0xDC00);
                pos += 7;
            } else {
                c = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendCodePoint(out, c);
    }
    return out;
}

}  // namespace

int VersionNumber(std::string_view acadver) {
    int number = 0;
    if (acadver.size() < 3 || !acadver.starts_with("AC")) return 0;
    const auto [end, error] =
        std::from_chars(acadver.data() + 2, acadver.data() + acadver.size(), number);
    // Text after the digits is let through: "AC1021x" still gives 1021.
    return error == std::errc() ? number : 0;
}

NameCoding CodingOf(std::string_view acadver, std::string_view dwgcodepage) {
    NameCoding coding;
    coding.utf8 = VersionNumber(acadver) >= kFirstUtf8Version;
    // "ANSI_1252", "ANSI_932", "DOS437": the number at the end.
    const std::size_t digits = dwgcodepage.find_first_of("0123456789");
    int page = 0;
    if (digits != std::string_view::npos) {
        const auto [end, error] = std::from_chars(dwgcodepage.data() + digits,
                                                  dwgcodepage.data() + dwgcodepage.size(), page);
        // The number must run to the end of the text and be positive; otherwise the default code
        // page stays.
        if (error == std::errc() && end == dwgcodepage.data() + dwgcodepage.size() && page > 0) {
            coding.code_page = page;
        }
    }
    return coding;
}

std::string DecodeName(std::string_view raw, const NameCoding& coding) {
    if (IsAscii(raw)) return Unescaped(raw);
    if (coding.utf8) return Unescaped(SanitizeUtf8(raw));
    // Unescaping comes after the conversion because a double-byte code page such as 932 can hold
    // the backslash byte as the second half of a character.
    return Unescaped(platform::CodePageToUtf8(raw, coding.code_page));
}

std::string EncodeName(std::string_view text, const NameCoding& coding) {
    if (IsAscii(text)) return std::string(text);
    const std::string valid = SanitizeUtf8(text);
    if (coding.utf8) return valid;
    std::string out;
    for (std::size_t pos = 0; pos < valid.size();) {
        const std::size_t length = utf8::SequenceAt(valid, pos).length;
        const char32_t c = CodePointOf(valid.data() + pos, length);
        pos += length;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x10000) {
            AppendEscape(out, c);
        } else {
            const char32_t v = c - 0x10000;
            // The reverse of the pairing in Unescaped: U+1F600 leaves v = 0xF600, whose upper bits
            // 0x3D give D83D and whose lower ten, 0x200, give DE00.
            AppendEscape(out, 0xD800 + (v >> 10));
            AppendEscape(out, 0xDC00 + (v & 0x3FF));
        }
    }
    return out;
}

std::string NameKey(std::string_view text) {
    std::string key(text);
    for (char& c : key) {
        // Bytes of 0x80 and above pass unchanged, so UTF-8 sequences stay whole and letters such
        // as É and é keep separate keys.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

uint32_t NameIndex::Find(std::string_view raw, const NameCoding& coding) {
    // Before the first hit the last spelling is empty, and an empty name would match it but for
    // the test of the index.
    if (last_index_ != kNone && raw == last_spelling_) return last_index_;
    uint32_t index = kNone;
    if (const auto it = by_spelling_.find(raw); it != by_spelling_.end()) {
        index = it->second;
    } else if (const auto key = by_key_.find(NameKey(DecodeName(raw, coding)));
               key != by_key_.end()) {
        index = key->second;
        // The next lookup of this spelling then needs no decoding. A miss is not recorded, so the
        // caller can still insert the name.
        by_spelling_.emplace(raw, index);
    }
    if (index != kNone) {
        last_spelling_ = raw;
        last_index_ = index;
    }
    return index;
}

void NameIndex::Insert(std::string_view raw, const std::string& key, uint32_t index) {
    by_key_.emplace(key, index);
    by_spelling_.emplace(raw, index);
}

}  // namespace g513::dxf
