// SPDX-License-Identifier: MIT
// Decoding of whole text files by their byte-order mark and encoding of texts for writing.
#include "platform/text_codec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/platform.h"
#include "platform/utf8.h"

namespace g513 {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The most UTF-8 bytes that `units` UTF-16 units decode to.
constexpr std::size_t Utf8RoomForUtf16(std::size_t units) {
    return 3 * units;
}

// Decodes the whole units of UTF-16 `bytes` (an odd last byte is ignored) at `out`, which has
// Utf8RoomForUtf16 bytes of room; returns the end. A surrogate without its partner becomes
// U+FFFD; the caller cuts the text at its first NUL beforehand. Runs of
// ASCII, most of any exchange file, go four units at a time.
char* DecodeUtf16(std::string_view bytes, bool bigEndian, char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = bytes.size() / 2;
    const int low = bigEndian ? 1 : 0;  // which byte of a unit holds its low bits
    // A unit is ASCII when its high byte is 0 and its low byte below 0x80.
    unsigned char maskBytes[8];
    for (int k = 0; k < 8; ++k) maskBytes[k] = (k % 2 == low) ? 0x80 : 0xFF;
    std::uint64_t nonAscii;
    std::memcpy(&nonAscii, maskBytes, 8);
    auto unitAt = [&](std::size_t i) -> char32_t {
        return bigEndian ? char32_t{p[2 * i]} << 8 | p[2 * i + 1]
                         : char32_t{p[2 * i + 1]} << 8 | p[2 * i];
    };
    std::size_t i = 0;
    while (i < units) {
        if (i + 4 <= units) {
            std::uint64_t four;
            std::memcpy(&four, p + 2 * i, 8);
            if ((four & nonAscii) == 0) {
                for (int k = 0; k < 4; ++k) out[k] = static_cast<char>(p[2 * i + 2 * k + low]);
                out += 4;
                i += 4;
                continue;
            }
        }
        const char32_t unit = unitAt(i++);
        if (IsHighSurrogate(unit) && i < units && IsLowSurrogate(unitAt(i))) {
            out =
                utf8::PutCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i++) - 0xDC00));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            out = utf8::PutCodePoint(out, 0xFFFD);
        } else {
            out = utf8::PutCodePoint(out, unit);
        }
    }
    return out;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::string out(Utf8RoomForUtf16(bytes.size() / 2), '\0');
    out.resize(static_cast<std::size_t>(DecodeUtf16(bytes, bigEndian, out.data()) - out.data()));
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

namespace {

TextEncoding EncodingOfMark(std::string_view head, std::size_t& markLength) {
    for (const auto& [mark, encoding] : {std::pair{kUtf8Mark, TextEncoding::utf8_bom},
                                         std::pair{kUtf16LeMark, TextEncoding::utf16le_bom},
                                         std::pair{kUtf16BeMark, TextEncoding::utf16be_bom}}) {
        if (head.starts_with(mark)) {
            markLength = mark.size();
            return encoding;
        }
    }
    markLength = 0;
    return TextEncoding::ansi;
}

bool IsUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::utf16le_bom || encoding == TextEncoding::utf16be_bom;
}

// Where the text ends within `bytes` (after the mark), looking from `from` on: at the first NUL
// (a unit of UTF-16), or npos. A NUL byte is never part of another character in these
// encodings, nor a NUL unit of UTF-16 part of a surrogate pair, so the text is cut before it
// is decoded.
std::size_t NulAt(std::string_view bytes, TextEncoding encoding, std::size_t from = 0) {
    if (!IsUtf16(encoding)) return bytes.find('\0', from);
    for (std::size_t at = from / 2 * 2; at + 1 < bytes.size(); at += 2) {
        if (bytes[at] == 0 && bytes[at + 1] == 0) return at;
    }
    return std::string_view::npos;
}

}  // namespace

DecodedText DecodeText(std::string_view bytes) {
    std::size_t markLength = 0;
    const TextEncoding encoding = EncodingOfMark(bytes, markLength);
    bytes.remove_prefix(markLength);
    bytes = bytes.substr(0, NulAt(bytes, encoding));
    switch (encoding) {
        case TextEncoding::utf8_bom:
            return {SanitizeUtf8(bytes), encoding};
        case TextEncoding::utf16le_bom:
            return {DecodeUtf16(bytes, false), encoding};
        case TextEncoding::utf16be_bom:
            return {DecodeUtf16(bytes, true), encoding};
        case TextEncoding::ansi:
            break;
    }
    return {platform::AnsiToUtf8(bytes), encoding};
}

namespace {

// Decodes pieces of whole lines, each on its own: a line break never lies inside a character
// or an ill-formed sequence of any of the encodings, so the decoded pieces join up to the
// decoded whole.
class PieceDecoder {
  public:
    explicit PieceDecoder(TextEncoding encoding) : encoding_(encoding) {}

    // Length of the leading part of `bytes` that ends just after its last CR or LF (a whole
    // unit of UTF-16); 0 when there is none.
    std::size_t WholeLinesLength(std::string_view bytes) const {
        if (!IsUtf16(encoding_)) {
            const std::size_t last = bytes.find_last_of("\r\n");
            return last == std::string_view::npos ? 0 : last + 1;
        }
        const std::size_t low = encoding_ == TextEncoding::utf16be_bom ? 1 : 0;
        for (std::size_t end = bytes.size() / 2 * 2; end >= 2; end -= 2) {
            const char lowByte = bytes[end - 2 + low], highByte = bytes[end - 1 - low];
            if (highByte == 0 && (lowByte == '\r' || lowByte == '\n')) return end;
        }
        return 0;
    }

    // The piece decoded to UTF-8: the piece itself where nothing needs decoding, else a text of
    // the decoder's own that is valid until the next call.
    std::string_view Decode(std::string_view bytes) {
        switch (encoding_) {
            case TextEncoding::utf8_bom:
                return WellFormed(bytes);
            case TextEncoding::utf16le_bom:
            case TextEncoding::utf16be_bom:
                return Utf16(bytes);
            case TextEncoding::ansi:
                break;
        }
        // ASCII is the same in every ANSI code page.
        if (utf8::SkipAscii(bytes, 0) == bytes.size()) return bytes;
        // Room for the longest decoding at once: a half-width katakana byte becomes 3 bytes.
        scratch_.clear();
        scratch_.reserve(3 * bytes.size());
        platform::AppendAnsiAsUtf8(bytes, scratch_);
        return scratch_;
    }

  private:
    TextEncoding encoding_;
    std::string scratch_;
    std::unique_ptr<platform::LargeBuffer> utf16Out_;

    std::string_view WellFormed(std::string_view bytes) {
        for (std::size_t pos = 0; (pos = utf8::SkipAscii(bytes, pos)) < bytes.size();) {
            const utf8::Sequence seq = utf8::SequenceAt(bytes, pos);
            if (!seq.valid) {
                scratch_.clear();
                AppendSanitized(scratch_, bytes);
                return scratch_;
            }
            pos += seq.length;
        }
        return bytes;
    }

    std::string_view Utf16(std::string_view bytes) {
        const std::size_t room = Utf8RoomForUtf16(bytes.size() / 2);
        if (!utf16Out_ || utf16Out_->size() < room) {
            utf16Out_ = std::make_unique<platform::LargeBuffer>(room);
        }
        char* const out = utf16Out_->data();
        const char* const end = DecodeUtf16(bytes, encoding_ == TextEncoding::utf16be_bom, out);
        return std::string_view(out, static_cast<std::size_t>(end - out));
    }
};

// The reading buffer: `filled` bytes at data(), of which the first `start` are done with.
class PieceBuffer {
  public:
    explicit PieceBuffer(std::size_t size)
        : block_(std::make_unique<platform::LargeBuffer>(size)) {}

    std::string_view Pending() const {
        return std::string_view(block_->data() + start_, filled_ - start_);
    }
    void Consume(std::size_t bytes) { start_ += bytes; }

    // Reads on behind the pending bytes, moving them to the front first; a buffer that is
    // full of pending bytes (one long line) grows.
    bool ReadMore(platform::InputFile& file, std::size_t& got) {
        if (start_ > 0) {
            std::memmove(block_->data(), block_->data() + start_, filled_ - start_);
            filled_ -= start_;
            start_ = 0;
        }
        if (filled_ == block_->size()) {
            auto larger = std::make_unique<platform::LargeBuffer>(2 * block_->size());
            std::memcpy(larger->data(), block_->data(), filled_);
            block_ = std::move(larger);
        }
        return file.Read(block_->data() + filled_, block_->size() - filled_, got) &&
               (filled_ += got, true);
    }

  private:
    std::unique_ptr<platform::LargeBuffer> block_;
    std::size_t filled_ = 0;
    std::size_t start_ = 0;
};

}  // namespace

platform::ReadResult ReadTextInPieces(std::string_view path, std::size_t piece_bytes,
                                      const std::function<void(const TextPiece&)>& take,
                                      TextEncoding& encoding) {
    encoding = TextEncoding::ansi;
    platform::InputFile file;
    const platform::ReadResult opened = file.Open(path);
    if (opened != platform::ReadResult::ok) return opened;

    PieceBuffer buffer(std::max<std::size_t>(piece_bytes, kUtf8Mark.size()));
    std::size_t got = 0;
    std::uint64_t read = 0;
    bool atEnd = false;
    // Enough of the start to tell the mark by.
    while (!atEnd && buffer.Pending().size() < kUtf8Mark.size()) {
        if (!buffer.ReadMore(file, got)) return platform::ReadResult::unreadable;
        read += got;
        atEnd = got == 0;
    }
    std::size_t markLength = 0;
    encoding = EncodingOfMark(buffer.Pending(), markLength);
    buffer.Consume(markLength);
    PieceDecoder decoder(encoding);

    // The pending bytes before this many hold no NUL: each byte is looked at once.
    std::size_t searched = 0;
    for (;;) {
        const std::string_view pending = buffer.Pending();
        const std::size_t nul = NulAt(pending, encoding, searched);
        searched = nul == std::string_view::npos ? pending.size() : nul;
        // The text ends at a NUL, or at the end of the file: its whole lines before there come
        // first, then the rest of it; what follows a NUL is never read, however long the file.
        const bool ends = atEnd || nul != std::string_view::npos;
        const std::size_t lines = decoder.WholeLinesLength(pending.substr(0, searched));
        const bool last = ends && lines == 0;
        const std::size_t length = last ? searched : lines;
        if (length > 0 || last) {
            const std::uint64_t size =
                nul == std::string_view::npos ? file.SizeWhenOpened() : read - pending.size() + nul;
            const std::string_view text = decoder.Decode(pending.substr(0, length));
            buffer.Consume(length);
            searched -= length;
            if (!text.empty()) take(TextPiece{text, read - buffer.Pending().size(), size});
            if (last) return platform::ReadResult::ok;
        }
        if (ends) continue;
        if (!buffer.ReadMore(file, got)) return platform::ReadResult::unreadable;
        read += got;
        atEnd = got == 0;
    }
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
