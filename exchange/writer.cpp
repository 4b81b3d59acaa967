// SPDX-License-Identifier: MIT
// The response: the command buffer, the attribute commands that are written only when their
// value changes, the line command, and the save that replaces the exchange file in one piece.
#include <new>
#include <vector>

#include "exchange/entity_rules.h"
#include "exchange/jgdata.h"
#include "platform/platform.h"
#include "platform/text_codec.h"
#include "text/conversions.h"

namespace g513 {

namespace {

// The font a fresh output state remembers: "<ＭＳ ゴシック>" (full-width letters, an
// ordinary blank, katakana), as UTF-8.
constexpr const char* kInitialFont =
    "<\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF>";

// Layer groups and layers are written as the unsigned 32-bit pattern in upper-case hex.
std::string HexText(int32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto v = static_cast<uint32_t>(value);
    std::string text;
    do {
        text.insert(text.begin(), kDigits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    return text;
}

// n + d on 32 bits, wrapping around as the host's own integers do instead of overflowing.
int32_t WrappingAdd(int32_t n, int32_t d) {
    return static_cast<int32_t>(static_cast<uint32_t>(n) + static_cast<uint32_t>(d));
}

}  // namespace

void TJGdata::S_Init() {
    w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
    w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
    w_LGrp = 0;
    w_Lay = 0;
    w_Col = 1;
    w_Ltp = 1;
    w_Wid = 0;
    w_Mjs = 1;
    w_MjsW = 2;
    w_MjsH = 2;
    w_MjsD = 0;
    w_MjsC = 1;
    w_Mbs = 0;
    w_Font = kInitialFont;
    w_PtCol = 1;
    w_SlCol = 0;
}

void TJGdata::SendMem(std::string_view s) {
    t_Mem.push_back(s);
}

void TJGdata::S_Comment(std::string_view s) {
    std::string line = "h#";
    line += s;
    SendMem(line);
}

void TJGdata::S_Area() {
    SendMem("hn " + RealToText(AreaX1) + " " + RealToText(AreaY1) + " " + RealToText(AreaX2) + " " +
            RealToText(AreaY2));
}

void TJGdata::S_LGrp(int32_t lgrp) {
    if (!w_FlgLGrp && lgrp == w_LGrp) return;
    SendMem("lg" + HexText(lgrp));
    w_LGrp = lgrp;
    w_FlgLGrp = false;
    // A new layer group must be followed by its layer, even an unchanged one.
    w_FlgLay = true;
}

void TJGdata::S_Lay(int32_t lay) {
    if (!w_FlgLay && lay == w_Lay) return;
    SendMem("ly" + HexText(lay));
    w_Lay = lay;
    w_FlgLay = false;
}

void TJGdata::S_Col(int32_t col, int32_t mode) {
    if (mode == 1) col = MapCol(col);
    if (!w_FlgCol && col == w_Col) return;
    SendMem("lc" + IntToText(col));
    w_Col = col;
    w_FlgCol = false;
    w_FlgSCol = false;
}

void TJGdata::S_Ltp(int32_t ltp, int32_t mode) {
    if (mode == 1) ltp = MapLtp(ltp);
    if (!w_FlgLtp && ltp == w_Ltp) return;
    SendMem("lt" + IntToText(ltp));
    w_Ltp = ltp;
    w_FlgLtp = false;
}

void TJGdata::S_Wid(int32_t wid) {
    // A drawing that carried no width gets none back.
    if (!WidF) return;
    if (wid == -1) wid = CurWid;
    if (wid < 0 || wid > 30000) wid = 0;
    if (!w_FlgWid && wid == w_Wid) return;
    SendMem("lw" + IntToText(wid));
    w_Wid = wid;
    w_FlgWid = false;
}

void TJGdata::NormalizeTextStyle(int32_t& mjs, double& mw, double& mh, double& md, int32_t& col,
                                 int32_t mode) const {
    if (mode == 1) col = MapCol(col);
    if (mjs < 0 || mjs > 10) {
        mjs = CurMjs;
        if (mjs == 0) {
            mw = CurMjsW;
            mh = CurMjsH;
            md = CurMjsD;
            col = CurMjsC;
        }
    }
}

void TJGdata::S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
    NormalizeTextStyle(mjs, mw, mh, md, col, mode);
    // Only the free style (0) carries its sizes and colour in the command.
    const bool free_style_changed =
        mjs == 0 && (mw != w_MjsW || mh != w_MjsH || md != w_MjsD || col != w_MjsC);
    if (!w_FlgMjs && mjs == w_Mjs && !free_style_changed) return;
    if (mjs != 0) {
        SendMem("cn" + IntToText(mjs));
    } else {
        SendMem("cn0 " + RealToText(mw) + " " + RealToText(mh) + " " + RealToText(md) + " " +
                RealToText(col));
        w_MjsW = mw;
        w_MjsH = mh;
        w_MjsD = md;
        w_MjsC = col;
    }
    w_Mjs = mjs;
    w_FlgMjs = false;
}

void TJGdata::S_Mbs(int32_t mbs) {
    if (mbs < 0 || mbs > 8) mbs = 0;
    if (!w_FlgMbs && mbs == w_Mbs) return;
    SendMem("cc" + IntToText(mbs));
    w_Mbs = mbs;
    w_FlgMbs = false;
}

void TJGdata::S_Font(std::string_view fnt) {
    const std::string font = (fnt.empty() || fnt == "<>") ? CurFont : std::string(fnt);
    if (!w_FlgFont && font == w_Font) return;
    // The quote makes the reader take the rest of the line, blanks included, as one token.
    SendMem("cn\"$" + font);
    w_Font = font;
    w_FlgFont = false;
}

void TJGdata::S_PCol(int32_t col, int32_t mode) {
    if (mode == 1) col = MapCol(col);
    if (!w_FlgPCol && col == w_PtCol) return;
    SendMem("pn" + IntToText(col));
    w_PtCol = col;
    w_FlgPCol = false;
}

void TJGdata::S_SCol(int32_t col) {
    if (col < 0 || col > 0xFFFFFF) col = 0;
    if (!w_FlgCol && w_Col == 10 && !w_FlgSCol && col == w_SlCol) return;
    SendMem("lc10 " + IntToText(col));
    w_SlCol = col;
    w_FlgSCol = false;
    // The solid colour is written as colour 10, so colour 10 is now the one remembered.
    w_Col = 10;
    w_FlgCol = false;
}

void TJGdata::S_SColRGB(int32_t r, int32_t g, int32_t b) {
    auto component = [](int32_t c) { return (c < 0 || c > 255) ? 0 : c; };
    const int32_t v = component(r) + component(g) * 256 + component(b) * 65536;
    if (!w_FlgSCol && v == w_SlCol) return;
    SendMem("lc10 " + IntToText(v));
    w_SlCol = v;
    w_FlgSCol = false;
}

void TJGdata::S_Attr(int32_t att) {
    S_Attr((att & kAttrZ1) != 0, (att & kAttrZ2) != 0, (att & kAttrZ3) != 0, (att & kAttrZ4) != 0,
           (att & kAttrZ5) != 0);
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
    if (at1) SendMem("z1");
    if (at2) SendMem("z2");
    if (at3) SendMem("z3");
    // "z5" stands for "z4" as well.
    if (at4 && !at5) SendMem("z4");
    if (at5) SendMem("z5");
}

void TJGdata::S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5) {
    S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
    if (entity_rules::SamePt(x1, y1, x2, y2)) return;  // no length: not sent
    // Written in place: a pass may send hundreds of thousands of these.
    char line[kLineCommandMax];
    char* end = line;
    for (const double value : {x1, y1, x2, y2}) {
        if (end != line) *end++ = ' ';
        end = FullPrecision ? WriteShortestRealText(end, value) : WriteRealText(end, value);
    }
    SendMem(std::string_view(line, static_cast<size_t>(end - line)));
}

namespace {

// The response's bytes: every line ended by CR LF ("hq" alone for an empty buffer), encoded.
// Lines of ASCII only, as every pass writes them, are the same in UTF-8 and in any ANSI code
// page, and are then saved straight from the buffer; `encoded` holds any other response.
std::string_view ResponseBytes(const CommandBuffer& lines, bool utf8, std::string& encoded) {
    if (lines.empty()) {
        encoded = EncodeText("hq\r\n", utf8);
        return encoded;
    }
    if (lines.IsAscii()) return lines.Text(utf8 || platform::AnsiIsUtf8());
    encoded = EncodeText(lines.Text(false), utf8);
    return encoded;
}

}  // namespace

std::string_view TJGdata::ResponseFileBytes(std::string& encoded) const {
    return ResponseBytes(t_Mem, MojiCode, encoded);
}

bool TJGdata::SaveTempFile(std::string_view fn, std::string* error) const {
    std::string reason;
    bool saved = false;
    try {
        std::string encoded;
        saved = platform::WriteFileAtomically(fn, ResponseFileBytes(encoded), &reason);
    } catch (const std::bad_alloc&) {
        reason = "not enough memory for the response";
    }
    if (saved) return true;
    // The host must not take a stale or broken file for the answer: a file of that name that
    // is still there goes too.
    if (platform::FileThere(fn)) {
        const bool removed = platform::RemoveFile(fn) && !platform::FileThere(fn);
        reason +=
            removed ? "; the old file was removed" : "; the old file could not be removed either";
    }
    if (error != nullptr) *error = reason;
    return false;
}

void TJGdata::StopExchange() {
    t_Mem.clear();
}

int32_t TJGdata::MapCol(int32_t n) const {
    if (n <= 0) return CurCol;
    if (n <= 9) return n;
    return WrappingAdd(n, 101 - 10);
}

int32_t TJGdata::MapLtp(int32_t n) const {
    if (n <= 0) return CurLtp;
    if (n <= 9) return n;
    if (n <= 18) return n - 10 + 11;
    return WrappingAdd(n, 31 - 19);
}

}  // namespace g513
