// SPDX-License-Identifier: MIT
// Reading the host's exchange file: the file is read and decoded in pieces of whole lines, and
// every line is cut into tokens and applied, by the rules of line_rules.h, to the reading state,
// the header values and the tables.
#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

#include "exchange/jgdata.h"
#include "exchange/line_rules.h"
#include "platform/byte_scan.h"
#include "platform/text_codec.h"

namespace g513 {

namespace {

// What the tokenizer does with a byte: keep it, split at it, or something the fast path leaves
// to the copying one (a control character to drop, a quote, an '=').
enum ByteClass : uint8_t { kKeep, kSplit, kSpecial };

constexpr std::array<uint8_t, 256> MakeByteClasses() {
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 0x20; ++c) classes[c] = kSpecial;
    classes[' '] = kSplit;
    classes['\t'] = kSplit;
    classes['"'] = kSpecial;
    classes['='] = kSpecial;
    return classes;
}

constexpr std::array<uint8_t, 256> kByteClass = MakeByteClasses();

// The general tokenizer: characters may be dropped, so the tokens are copied into `scratch`.
// Returns the token count.
int SplitCopying(std::string_view line, std::string& scratch,
                 std::array<std::string_view, LineTokens::kMaxTokens>& tokens) {
    // Tokens only ever lose characters, so the whole line always fits in the scratch buffer;
    // it is grown before the scan and never during it, which keeps the views valid.
    if (scratch.size() < line.size()) scratch.resize(line.size());
    char* const base = scratch.data();
    size_t out = 0;
    size_t begin = 0;
    int k = 0;
    bool splitting = true;
    for (const char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (splitting) {
            if (c == ' ' || c == '\t') {
                if (out == begin) continue;
                if (k + 1 == LineTokens::kMaxTokens)
                    break;  // the table is full: the rest is dropped
                tokens[k++] = std::string_view(base + begin, out - begin);
                begin = out;
                continue;
            }
            if (c == '"') {
                splitting = false;
                continue;
            }
            if (c == '=') {
                base[out++] = ch;
                splitting = false;
                continue;
            }
        }
        if (c < 0x20) continue;
        base[out++] = ch;
    }
    tokens[k] = std::string_view(base + begin, out - begin);
    return k + 1;
}

// The end of the run of kept bytes that starts at p: the first blank, tab, control
// character, quote or '=' at or after p, or `end`. Looks at eight bytes at a time, since the
// tokens of an exchange file are mostly numbers of many digits.
const char* EndOfKeptRun(const char* p, const char* end) {
    using platform::BytesEqual;
    return platform::FirstByte(
        p, end,
        // Below 0x21 (a false alarm only after a true one), a quote or an '='.
        [](uint64_t v) {
            return ((v - 0x21 * platform::kEachByte) & ~v) | BytesEqual(v, '"') |
                   BytesEqual(v, '=');
        },
        [](char c) { return kByteClass[static_cast<unsigned char>(c)] != kKeep; });
}

}  // namespace

// Almost every line holds only plain characters, blanks and tabs; its tokens are then the runs
// between the blanks, taken as views into the line itself without copying. A line with
// anything else is split again by the general rules.
bool LineTokens::Split(std::string_view line) {
    const char* const end = line.data() + line.size();
    const char* p = line.data();
    int k = 0;
    for (;;) {
        while (p < end && kByteClass[static_cast<unsigned char>(*p)] == kSplit) ++p;
        // A line ending in blanks leaves an empty last token.
        const char* const begin = p;
        if (p < end && kByteClass[static_cast<unsigned char>(*p)] == kKeep) {
            p = EndOfKeptRun(p, end);
        }
        if (p < end && kByteClass[static_cast<unsigned char>(*p)] == kSpecial) {
            count_ = SplitCopying(line, scratch_, tokens_);
            return count_ > 1 || !tokens_[0].empty();
        }
        tokens_[k] = std::string_view(begin, static_cast<size_t>(p - begin));
        // The table full, the rest of the line is dropped.
        if (p == end || k + 1 == kMaxTokens) break;
        ++k;
    }
    count_ = k + 1;
    return count_ > 1 || !tokens_[0].empty();
}

namespace {

// Applies the tokens of one line by the first rule that takes it, in the order of the file
// format: a keyed line by the rules of its first letter, any other line of four tokens as a line
// segment.
bool ApplyKeyedLine(const LineContext& line) {
    if (line.key.empty()) return false;
    switch (line.key[0]) {
        case 'f':
            return TryFileName(line);
        case 'h':
            return TryHeader(line);
        case 'b':
            if (line.key != "bz") return false;
            line.jg.Zusun = true;
            return true;
        case 'l':
            return TryLayerOrAttribute(line);
        case 'c':
            // The two sets of keys are apart ("cn...", "cc..." against "ci" and the text keys):
            // the commoner entities are tried first.
            return TryCircleArcOrText(line) || TryTextSetting(line);
        case 'z':
            return TryMarker(line);
        case 'p':
            return TryPointSetting(line) || TryPointOrMark(line);
        case 'm':
            if (line.key != "msg") return false;
            line.jg.w_DimFl = true;
            line.jg.w_CrvFl = false;
            return true;
        case '#':
            if (line.key != "#") return false;
            line.jg.w_CrvFl = false;
            line.jg.w_DimFl = false;
            return true;
        case 'B':
            return TryBlock(line);
        case 's':
            return TrySolid(line);
        default:
            return false;
    }
}

void ApplyLine(const LineContext& line) {
    if (ApplyKeyedLine(line)) return;
    if (line.n == 4) LineSegment(line);
}

// Room for `capacity` records in whole huge pages, one at least: only a file of many pieces is
// reserved for.
template <typename T>
void ReserveTable(std::vector<T>& table, size_t capacity) {
    if (table.capacity() >= capacity) return;
    platform::ReserveWholeHugePages(table, std::max(capacity, platform::kHugePageSize / sizeof(T)));
}

// How many lines of a text are entities, line segments, and circles or arcs, so far or
// expected.
struct TableCounts {
    size_t entities = 0, segments = 0, circles = 0;
};

// The counts the first piece promises before it is parsed, judged by the lines' lengths and
// first characters ("pt 1 2" and "0 0 0 0" are the shortest entity and segment lines).
TableCounts TakeCensus(std::string_view text) {
    constexpr size_t kShortestEntity = 6;
    constexpr size_t kShortestSegment = 7;
    TableCounts census;
    size_t pos = 0;
    while (pos < text.size()) {
        const std::string_view line = text.substr(pos, text.find('\n', pos) - pos);
        pos += line.size() + 1;
        if (line.size() < kShortestEntity) continue;
        ++census.entities;
        const char c = line[0];
        const bool numeric = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (numeric && line.size() >= kShortestSegment) ++census.segments;
        if (line.starts_with("ci ")) ++census.circles;
    }
    return census;
}

TableCounts CountsOf(const TJGdata& jg) {
    return {jg.EntNo.size(), jg.EntLine.size(), std::max(jg.EntCirc.size(), jg.EntArc.size())};
}

// Sizes the big tables for the whole file from the counts of its part up to the end of `piece`,
// so that they are not grown one doubling after another: each growth copies every record and
// touches twice the memory. The room asked for is a little more than the projection, and asked
// for again only when the file turns out denser than it looked; capacity that is never written
// costs address space, not memory. A reservation the memory cannot give is simply skipped.
void ReserveProjected(TJGdata& jg, const TableCounts& counts, const TextPiece& piece) {
    if (piece.bytes_done == 0 || piece.bytes_done >= piece.file_size) return;
    const double scale =
        static_cast<double>(piece.file_size) / static_cast<double>(piece.bytes_done);
    auto reserve = [scale](auto& table, size_t count) {
        const double projected = static_cast<double>(count) * scale;
        if (static_cast<double>(table.capacity()) >= projected) return;
        ReserveTable(table, static_cast<size_t>(projected * 1.125) + 1024);
    };
    try {
        reserve(jg.EntNo, counts.entities);
        reserve(jg.EntLine, counts.segments);
        reserve(jg.EntCirc, counts.circles);
        reserve(jg.EntArc, counts.circles);
    } catch (const std::bad_alloc&) {
        // the tables grow as they go instead
    }
}

// How much of the file one piece holds: large enough that the calls per piece cost nothing,
// small enough to stay in the processor's caches between reading and parsing.
constexpr size_t kReadPieceBytes = size_t{1} << 20;

}  // namespace

void TJGdata::ParseLine(std::string_view line) {
    if (!tokens_.Split(line)) return;
    ApplyLine(LineContext(*this, tokens_));
}

// Lines end at CR LF, at a lone CR or at a lone LF. The positions of the next CR and of the
// next LF are kept between lines so that a file with only one kind of break is still scanned
// once.
void TJGdata::ParseText(std::string_view text) {
    const size_t size = text.size();
    auto next = [&](char c, size_t from) { return std::min(text.find(c, from), size); };
    size_t pos = 0;
    size_t lf = next('\n', 0);
    size_t cr = next('\r', 0);
    while (pos < size) {
        if (lf < pos) lf = next('\n', pos);
        if (cr < pos) cr = next('\r', pos);
        const size_t stop = std::min(lf, cr);
        ParseLine(text.substr(pos, stop - pos));
        if (stop == size) break;
        pos = stop + 1;
        if (text[stop] == '\r' && pos < size && text[pos] == '\n') ++pos;
    }
}

platform::ReadResult TJGdata::OpenTempFile(std::string_view fn, const ReadProgress& read) {
    MojiCode = false;
    bool parsed = false;
    try {
        TextEncoding encoding = TextEncoding::ansi;
        const platform::ReadResult result = ReadTextInPieces(
            fn, kReadPieceBytes,
            [this, &parsed, &read](const TextPiece& piece) {
                if (!parsed) ReserveProjected(*this, TakeCensus(piece.utf8), piece);
                parsed = true;
                ParseText(piece.utf8);
                ReserveProjected(*this, CountsOf(*this), piece);
                if (read) read(piece.bytes_done, piece.file_size);
            },
            encoding);
        if (result != platform::ReadResult::ok) {
            // A file that failed part-way is treated like one that could not be read at all.
            if (parsed) DataInit();
            return result;
        }
        MojiCode = encoding == TextEncoding::utf8_bom;
        return result;
    } catch (const std::bad_alloc&) {
        // A file too large for the memory: nothing of it is kept.
        DataInit();
        return platform::ReadResult::out_of_memory;
    }
}

}  // namespace g513
