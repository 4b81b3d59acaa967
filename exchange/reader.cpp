// SPDX-License-Identifier: MIT
// Reading the host's exchange file: the file is read and decoded in pieces of whole lines, and
// every line is cut into tokens and applied to the reading state, the header values and the
// tables.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>

#include "exchange/jgdata.h"
#include "geometry/plane.h"
#include "platform/byte_scan.h"
#include "platform/text_codec.h"
#include "text/conversions.h"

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

// Two points of a solid count as one when both coordinates agree this closely.
constexpr double kSamePointSlack = 1e-12;

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The layer group or layer of "lg"/"ly": the one character after the key as a hexadecimal
// digit, 0 when it is missing or not one. A non-ASCII character is never a digit, so looking
// at its first byte is enough.
int32_t LayerDigit(std::string_view key) {
    if (key.size() < 3) return 0;
    return std::max(HexDigitValue(key[2]), 0);
}

bool SameCorner(Point a, Point b) {
    return std::fabs(a.x - b.x) <= kSamePointSlack && std::fabs(a.y - b.y) <= kSamePointSlack;
}

// Applies the tokens of one line to a TJGdata. Each Try... method is one rule (or a group of
// rules sharing the first letter of their key, kept in their order) and returns true when the
// line was taken, so that a rule whose token condition fails lets the later ones be tried.
class LineApplier {
  public:
    LineApplier(TJGdata& jg, const LineTokens& t) : jg_(jg), t_(t), n_(t.count()), key_(t[0]) {}

    void Apply() {
        if (TryKeyed()) return;
        if (n_ == 4) LineSegment();
    }

  private:
    TJGdata& jg_;
    const LineTokens& t_;
    const int n_;
    const std::string_view key_;

    double R(int k) const { return TextToReal(t_[k]); }
    int32_t I(int k) const { return TextToInt(t_[k]); }
    std::string_view RestAfter(size_t m) const { return key_.substr(std::min(m, key_.size())); }

    bool TryKeyed() {
        if (key_.empty()) return false;
        switch (key_[0]) {
            case 'f':
                return TryFileName();
            case 'h':
                return TryHeader();
            case 'b':
                if (key_ != "bz") return false;
                jg_.Zusun = true;
                return true;
            case 'l':
                return TryLayerOrAttribute();
            case 'c':
                return TryTextAttributeOrEntity();
            case 'z':
                return TryMarker();
            case 'p':
                return TryPointKeys();
            case 'm':
                if (key_ != "msg") return false;
                jg_.w_DimFl = true;
                jg_.w_CrvFl = false;
                return true;
            case '#':
                if (key_ != "#") return false;
                jg_.w_CrvFl = false;
                jg_.w_DimFl = false;
                return true;
            case 'B':
                if (key_ != "BL" || n_ < 4) return false;
                Block();
                return true;
            case 's':
                return TrySolid();
            default:
                return false;
        }
    }

    // ---- Resets after a line

    void EndCurve() { jg_.w_CrvFl = false; }
    void ResetAll() {
        jg_.w_Attr = 0;
        jg_.w_IPNo = 0;
        jg_.w_CrvFl = false;
        jg_.w_DimFl = false;
    }

    // Records the new entity's place in reading order, appends its record and gives it the
    // current attributes.
    template <class Record>
    Record& NewEntity(std::vector<Record>& table, int32_t kind) {
        jg_.SetEntNo(kind, static_cast<int32_t>(table.size()));
        Record& rec = table.emplace_back();
        jg_.SetEntAttr(rec.att);
        return rec;
    }

    // ---- Header lines

    bool TryFileName() {
        if (!key_.starts_with("file=")) return false;
        jg_.ZumenFile = RestAfter(5);
        return true;
    }

    bool TryHeader() {
        if (key_ == "hk" && n_ >= 2) {
            jg_.Jikukaku = R(1);
        } else if (key_ == "hs" && n_ >= 17) {
            for (int k = 0; k < 16; ++k) jg_.LGrpScale[k] = R(k + 1);
        } else if (key_ == "hzs" && n_ >= 3) {
            jg_.ZumenXsize = R(1);
            jg_.ZumenYsize = R(2);
        } else if (key_ == "hcw" && n_ >= 11) {
            for (int k = 1; k <= 10; ++k) jg_.Mojisyu[k].w = R(k);
        } else if (key_ == "hch" && n_ >= 11) {
            for (int k = 1; k <= 10; ++k) jg_.Mojisyu[k].h = R(k);
        } else if (key_ == "hcd" && n_ >= 11) {
            for (int k = 1; k <= 10; ++k) jg_.Mojisyu[k].d = R(k);
        } else if (key_ == "hcc" && n_ >= 11) {
            for (int k = 1; k <= 10; ++k) jg_.Mojisyu[k].col = I(k);
        } else if (key_ == "hn" && n_ >= 5) {
            jg_.AreaX1 = R(1);
            jg_.AreaY1 = R(2);
            jg_.AreaX2 = R(3);
            jg_.AreaY2 = R(4);
        } else if (key_ == "hrgb" && n_ >= 9) {
            // Values beyond the table's 356 entries are dropped.
            const int last = std::min(n_ - 1, static_cast<int>(jg_.RGB.size()));
            for (int k = 1; k <= last; ++k) jg_.RGB[k - 1] = I(k);
        } else if (key_.starts_with("hp") && n_ >= 3) {
            IndexPoint();
        } else if (key_.starts_with("hhp")) {
            IndexPointNumber();
        } else {
            return false;
        }
        return true;
    }

    // "hp<k>[suffix] x y": fills slot k (1 to 99); the suffix "-", "ln", "ci" or "ch" sets the
    // code `sta`, the last of them found in that order winning.
    void IndexPoint() {
        static constexpr std::string_view kSuffixes[] = {"-", "ln", "ci", "ch"};
        std::string_view number = RestAfter(2);
        int32_t sta = 0;
        for (int code = 1; code <= 4; ++code) {
            const size_t q = key_.find(kSuffixes[code - 1]);
            if (q == std::string_view::npos) continue;
            number = key_.substr(2, std::max<size_t>(q, 2) - 2);
            sta = code;
        }
        const int32_t slot = TextToInt(number);
        if (slot < 1 || slot > 99) return;
        jg_.IPoints[slot] = TIndPoint{true, R(1), R(2), sta};
        ++jg_.IPointN;
    }

    // "hhp<k>[suffix]": the index-point number for the next entity.
    void IndexPointNumber() {
        static constexpr std::string_view kSuffixes[] = {"ln", "ci", "ch"};
        size_t end = key_.size();
        for (const std::string_view suffix : kSuffixes) {
            const size_t q = key_.find(suffix);
            if (q != std::string_view::npos && q >= 3) end = q;
        }
        jg_.w_IPNo = TextToInt(key_.substr(3, end - 3));
    }

    // ---- Layer names and attribute lines

    // The name of "lgn"/"lyn": the rest of token 0 and every further token, joined by blanks.
    std::string JoinedName() const {
        std::string name(RestAfter(3));
        for (int k = 1; k < n_; ++k) {
            name += ' ';
            name += t_[k];
        }
        return name;
    }

    // The slot of the current layer; the writer's commands may have left the state outside
    // the tables, and then nothing is stored.
    int32_t CurrentLayerSlot(int32_t lay) const {
        const int32_t g = jg_.w_LGrp;
        if (g < 0 || g >= 16) return -1;
        return g * 16 + lay;
    }

    static void TakeFirstValue(bool& flag, int32_t& first, int32_t value) {
        if (!flag) return;
        first = value;
        flag = false;
    }

    bool TryLayerOrAttribute() {
        if (key_.starts_with("lgn")) {
            if (jg_.w_LGrp >= 0 && jg_.w_LGrp < 16) jg_.LGrpName[jg_.w_LGrp] = JoinedName();
            return true;
        }
        if (key_.starts_with("lyn")) {
            const int32_t slot = CurrentLayerSlot(jg_.w_Lay);
            if (slot >= 0 && jg_.w_Lay >= 0 && jg_.w_Lay < 16) jg_.LayName[slot] = JoinedName();
            return true;
        }
        if (key_.starts_with("lg")) {
            const int32_t g = LayerDigit(key_);
            TakeFirstValue(jg_.w_FlgLGrp, jg_.CurLGrp, g);
            jg_.w_LGrp = g;
            if (n_ >= 2) jg_.LGrpStat[g] = I(1);
        } else if (key_.starts_with("ly")) {
            const int32_t l = LayerDigit(key_);
            TakeFirstValue(jg_.w_FlgLay, jg_.CurLay, l);
            jg_.w_Lay = l;
            const int32_t slot = CurrentLayerSlot(l);
            if (n_ >= 2 && slot >= 0) jg_.LayStat[slot] = I(1);
        } else if (key_.starts_with("lc")) {
            const int32_t c = TextToInt(RestAfter(2));
            TakeFirstValue(jg_.w_FlgCol, jg_.CurCol, c);
            jg_.w_Col = c;
            if (c == 10 && n_ >= 2) jg_.w_SlCol = I(1);
        } else if (key_.starts_with("lt")) {
            jg_.w_Ltp = TextToInt(RestAfter(2));
            TakeFirstValue(jg_.w_FlgLtp, jg_.CurLtp, jg_.w_Ltp);
        } else if (key_.starts_with("lw")) {
            jg_.w_Wid = TextToInt(RestAfter(2));
            TakeFirstValue(jg_.w_FlgWid, jg_.CurWid, jg_.w_Wid);
            jg_.WidF = true;
        } else {
            return false;
        }
        EndCurve();
        return true;
    }

    // ---- Keys beginning with 'c': font, text style, "cc", circles and arcs, texts

    bool TryTextAttributeOrEntity() {
        if (key_.starts_with("cn$")) {
            jg_.w_Font = RestAfter(3);
            if (jg_.CurFont.empty()) jg_.CurFont = jg_.w_Font;
            EndCurve();
            return true;
        }
        if (key_.starts_with("cn")) {
            TextStyle();
            EndCurve();
            return true;
        }
        if (key_.starts_with("cc")) {
            const char d = key_.size() > 2 ? key_[2] : '\0';
            jg_.w_Mbs = (d >= '0' && d <= '8') ? d - '0' : 0;
            EndCurve();
            return true;
        }
        if (key_ == "ci" && n_ == 4) {
            Circle();
            return true;
        }
        if (key_ == "ci" && n_ >= 8) {
            Arc();
            return true;
        }
        const int32_t text_kind = TextKind();
        if (text_kind >= 0 && n_ >= 6) {
            if (key_ == "cs" && jg_.w_DimFl) {
                Dimension();
            } else {
                Text(text_kind);
            }
            return true;
        }
        return false;
    }

    void TextStyle() {
        const int32_t s = TextToInt(RestAfter(2));
        const bool free_sizes = s == 0 && n_ >= 5;
        if (jg_.w_FlgMjs) {
            jg_.CurMjs = s;
            if (free_sizes) {
                jg_.CurMjsW = R(1);
                jg_.CurMjsH = R(2);
                jg_.CurMjsD = R(3);
                jg_.CurMjsC = I(4);
            }
            jg_.w_FlgMjs = false;
        }
        jg_.w_Mjs = s;
        if (free_sizes) {
            jg_.w_MjsW = R(1);
            jg_.w_MjsH = R(2);
            jg_.w_MjsD = R(3);
            jg_.w_MjsC = I(4);
        }
    }

    // The record's `no` of a text key, or -1 when token 0 is none.
    int32_t TextKind() const {
        static constexpr std::string_view kKeys[] = {"ch", "cv", "cs", "cr", "co",
                                                     "cp", "ct", "ck", "cz", "c2"};
        for (int32_t no = 0; no < 10; ++no) {
            if (key_ == kKeys[no]) return no;
        }
        return -1;
    }

    void Circle() {
        TEntCircle& c = NewEntity(jg_.EntCirc, kCircle);
        c.cx = R(1);
        c.cy = R(2);
        c.cr = R(3);
        ResetAll();
    }

    void Arc() {
        TEntArc& a = NewEntity(jg_.EntArc, kArc);
        a.cx = R(1);
        a.cy = R(2);
        a.cr = R(3);
        a.sa = R(4);
        a.ea = R(5);
        a.he = R(6);
        a.ka = R(7);
        ResetAll();
    }

    // The text fields of a text line; a text takes the colour of its style.
    void FillText(TEntText& tx, int32_t no) const {
        jg_.SetEntAttr(tx.att);
        tx.no = no;
        jg_.SetTextStyle(tx);
        tx.x1 = R(1);
        tx.y1 = R(2);
        tx.x2 = R(3);
        tx.y2 = R(4);
        tx.st = t_[5];
    }

    void Text(int32_t no) {
        jg_.SetEntNo(kText, static_cast<int32_t>(jg_.EntText.size()));
        FillText(jg_.EntText.emplace_back(), no);
        ResetAll();
    }

    void Dimension() {
        TEntDim& d = NewEntity(jg_.EntDim, kDim);
        d.lin = jg_.EntSunLine;
        FillText(d.txt, 2);
        ResetAll();
    }

    // ---- Markers, points, marks, curves

    bool TryMarker() {
        if (key_.size() != 2 || key_[1] < '1' || key_[1] > '5') return false;
        jg_.w_Attr |= 1 << (key_[1] - '1');
        return true;
    }

    bool TryPointKeys() {
        if (key_.starts_with("pn")) {
            jg_.w_PtCol = TextToInt(RestAfter(2));
            EndCurve();
            return true;
        }
        if (key_ == "pl") {
            ++jg_.w_CrvNo;
            jg_.w_CrvFl = true;
            jg_.w_DimFl = false;
            return true;
        }
        if (key_ == "pt" && n_ == 3) {
            TEntPnt& p = NewEntity(jg_.EntPnt, kPoint);
            p.att.Col = jg_.w_PtCol;
            p.px = R(1);
            p.py = R(2);
            ResetAll();
            return true;
        }
        if (key_ == "pt" && n_ >= 6) {
            TEntMark& m = NewEntity(jg_.EntMark, kMark);
            m.att.Col = jg_.w_PtCol;
            m.px = R(1);
            m.py = R(2);
            m.bai = R(3);
            m.ang = R(4);
            m.cod = I(5);
            ResetAll();
            return true;
        }
        return false;
    }

    void Block() {
        TEntBlk& b = NewEntity(jg_.EntBlk, kBlock);
        b.px = R(1);
        b.py = R(2);
        b.nam = t_[3];
        ResetAll();
    }

    // ---- Solids

    bool TrySolid() {
        if (key_ == "sl" && (n_ == 5 || n_ == 7 || n_ >= 9)) {
            SolidOfPoints();
        } else if ((key_ == "sc" || key_ == "se") && n_ >= 9) {
            RoundSolid(key_ == "sc" ? jg_.EntSldC : jg_.EntSldE, key_ == "sc" ? kSolidC : kSolidE);
        } else if ((key_ == "so" || key_ == "sg") && n_ >= 9) {
            RoundSolidWithInner(key_ == "so" ? jg_.EntSldO : jg_.EntSldG,
                                key_ == "so" ? kSolidO : kSolidG);
        } else {
            return false;
        }
        ResetAll();
        return true;
    }

    Point P(int i) const { return Point{R(2 * i - 1), R(2 * i)}; }

    // Repeated corners make a solid of fewer points; the cases are tried in this order.
    void SolidOfPoints() {
        const Point p1 = P(1), p2 = P(2);
        if (n_ == 5) return Solid2(p1, p2);
        const Point p3 = P(3);
        if (n_ == 7) {
            if (SameCorner(p1, p2)) return Solid2(p1, p3);
            if (SameCorner(p2, p3)) return Solid2(p1, p2);
            return Solid3(p1, p2, p3);
        }
        const Point p4 = P(4);
        if (SameCorner(p1, p2) && SameCorner(p1, p3)) return Solid2(p1, p4);
        if (SameCorner(p2, p3) && SameCorner(p2, p4)) return Solid2(p1, p2);
        if (SameCorner(p1, p2) && SameCorner(p3, p4)) return Solid2(p1, p3);
        if (SameCorner(p4, p1) || SameCorner(p4, p2) || SameCorner(p4, p3)) {
            return Solid3(p1, p2, p3);
        }
        if (SameCorner(p3, p1) || SameCorner(p3, p2)) return Solid3(p1, p2, p4);
        if (SameCorner(p2, p1)) return Solid3(p1, p3, p4);
        Solid4(p1, p2, p3, p4);
    }

    void Solid2(Point a, Point b) {
        TEntSld2& s = NewEntity(jg_.EntSld2, kSolid2);
        s.Color = jg_.w_SlCol;
        s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y;
    }

    void Solid3(Point a, Point b, Point c) {
        TEntSld3& s = NewEntity(jg_.EntSld3, kSolid3);
        s.Color = jg_.w_SlCol;
        s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y, s.x3 = c.x, s.y3 = c.y;
    }

    void Solid4(Point a, Point b, Point c, Point d) {
        TEntSld4& s = NewEntity(jg_.EntSld4, kSolid4);
        s.Color = jg_.w_SlCol;
        s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y;
        s.x3 = c.x, s.y3 = c.y, s.x4 = d.x, s.y4 = d.y;
    }

    template <class Record>
    Record& RoundSolidCommon(std::vector<Record>& table, int32_t kind) {
        Record& s = NewEntity(table, kind);
        s.Color = jg_.w_SlCol;
        s.cx = R(1);
        s.cy = R(2);
        s.cr = R(3);
        s.he = R(4);
        s.ka = R(5);
        s.sa = R(6);
        s.da = R(7);
        return s;
    }

    void RoundSolid(std::vector<TEntSldC>& table, int32_t kind) {
        RoundSolidCommon(table, kind).fl = I(8);
    }

    void RoundSolidWithInner(std::vector<TEntSldD>& table, int32_t kind) {
        RoundSolidCommon(table, kind).ri = R(8);
    }

    // ---- Four bare numbers: a line segment, or the line of the dimension being read

    void LineSegment() {
        if (jg_.w_DimFl) {
            TEntLine& dim_line = jg_.EntSunLine;
            jg_.SetEntAttr(dim_line.att);
            dim_line.CrvNo = 0;
            FillCoordinates(dim_line);
        } else {
            TEntLine& l = NewEntity(jg_.EntLine, kLine);
            l.CrvNo = jg_.w_CrvFl ? jg_.w_CrvNo : 0;
            FillCoordinates(l);
        }
        jg_.w_Attr = 0;
        jg_.w_IPNo = 0;
    }

    void FillCoordinates(TEntLine& l) const {
        l.x1 = R(0);
        l.y1 = R(1);
        l.x2 = R(2);
        l.y2 = R(3);
    }
};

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
    LineApplier(*this, tokens_).Apply();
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
