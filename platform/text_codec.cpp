// Decoding of whole text files by their byte-order mark and encoding of texts for writing.
#include "platform/text_codec.h"

#include "platform/platform.h"
#include "platform/utf8.h"

namespace g513 {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

void CutAtNul(std::string& text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
}

char16_t Utf16UnitAt(std::string_view bytes, std::size_t pos, bool bigEndian) {
    const auto first = static_cast<unsigned char>(bytes[pos]);
    const auto second = static_cast<unsigned char>(bytes[pos + 1]);
    return bigEndian ? static_cast<char16_t>(first << 8 | second)
                     : static_cast<char16_t>(second << 8 | first);
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Decodes UTF-16 up to the first U+0000; a surrogate without its partner becomes U+FFFD and
// an odd last byte is dropped.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2 * 3 / 2);
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = Utf16UnitAt(bytes, 2 * i, bigEndian);
        if (unit == 0) break;
        if (IsHighSurrogate(unit) && i + 1 < units) {
            const char16_t next = Utf16UnitAt(bytes, 2 * (i + 1), bigEndian);
            if (IsLowSurrogate(next)) {
                utf8::AppendCodePoint(
                    out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            out += utf8::kReplacement;
        } else {
            utf8::AppendCodePoint(out, unit);
        }
    }
    return out;
}

// Appends `bytes` to `out` with every ill-formed sequence replaced, copying valid stretches
// whole.
void AppendSanitized(std::string& out, std::string_view bytes) {
    if (out.capacity() < out.size() + bytes.size()) {
        out.reserve(out.size() + bytes.size());
        platform::PreferHugePages(out.data() + out.size(), out.capacity() - out.size());
    }
    std::size_t copied = 0;
    std::size_t pos = 0;
    while ((pos = utf8::SkipAscii(bytes, pos)) < bytes.size()) {
        const utf8::Sequence seq = utf8::SequenceAt(bytes, pos);
        if (!seq.valid) {
            out.append(bytes, copied, pos - copied);
            out += utf8::kReplacement;
            copied = pos + seq.length;
        }
        pos += seq.length;
    }
    out.append(bytes, copied);
}

}  // namespace

std::string SanitizeUtf8(std::string_view bytes) {
    std::string out;
    AppendSanitized(out, bytes);
    return out;
}

DecodedText DecodeText(std::string_view bytes) {
    DecodedText decoded;
    if (bytes.starts_with(kUtf8Mark)) {
        decoded = {SanitizeUtf8(bytes.substr(kUtf8Mark.size())), TextEncoding::utf8_bom};
    } else if (bytes.starts_with(kUtf16LeMark)) {
        decoded = {DecodeUtf16(bytes.substr(kUtf16LeMark.size()), false),
                   TextEncoding::utf16le_bom};
    } else if (bytes.starts_with(kUtf16BeMark)) {
        decoded = {DecodeUtf16(bytes.substr(kUtf16BeMark.size()), true), TextEncoding::utf16be_bom};
    } else {
        decoded = {platform::AnsiToUtf8(bytes), TextEncoding::ansi};
    }
    CutAtNul(decoded.utf8);
    return decoded;
}

std::string EncodeText(std::string_view text, bool utf8) {
    if (!utf8 && !platform::AnsiIsUtf8()) return platform::Utf8ToAnsi(text);
    std::string out;
    out.reserve(kUtf8Mark.size() + text.size());
    out += kUtf8Mark;
    AppendSanitized(out, text);
    return out;
}

}  // namespace g513
