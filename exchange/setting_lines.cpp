// SPDX-License-Identifier: MIT
// The lines of the exchange file that set something rather than add an entity: the file name,
// the header values and index points, layer names and the running attributes, the text
// settings, the markers and the point and curve settings.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/line_rules.h"

namespace g513 {

namespace {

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

// "hp<k>[suffix] x y": fills slot k (1 to 99); the suffix "-", "ln", "ci" or "ch" sets the
// code `sta`, the last of them found in that order winning.
void IndexPoint(const LineContext& line) {
    static constexpr std::string_view kSuffixes[] = {"-", "ln", "ci", "ch"};
    std::string_view number = line.RestAfter(2);
    int32_t sta = 0;
    for (int code = 1; code <= 4; ++code) {
        const size_t q = line.key.find(kSuffixes[code - 1]);
        if (q == std::string_view::npos) continue;
        number = line.key.substr(2, std::max<size_t>(q, 2) - 2);
        sta = code;
    }
    const int32_t slot = TextToInt(number);
    if (slot < 1 || slot > 99) return;
    line.jg.IPoints[slot] = TIndPoint{true, line.R(1), line.R(2), sta};
    ++line.jg.IPointN;
}

// "hhp<k>[suffix]": the index-point number for the next entity.
void IndexPointNumber(const LineContext& line) {
    static constexpr std::string_view kSuffixes[] = {"ln", "ci", "ch"};
    size_t end = line.key.size();
    for (const std::string_view suffix : kSuffixes) {
        const size_t q = line.key.find(suffix);
        if (q != std::string_view::npos && q >= 3) end = q;
    }
    line.jg.w_IPNo = TextToInt(line.key.substr(3, end - 3));
}

// The name of "lgn"/"lyn": the rest of token 0 and every further token, joined by blanks.
std::string JoinedName(const LineContext& line) {
    std::string name(line.RestAfter(3));
    for (int k = 1; k < line.n; ++k) {
        name += ' ';
        name += line.t[k];
    }
    return name;
}

// The slot of the current layer; the writer's commands may have left the state outside
// the tables, and then nothing is stored.
int32_t CurrentLayerSlot(const LineContext& line, int32_t lay) {
    const int32_t g = line.jg.w_LGrp;
    if (g < 0 || g >= 16) return -1;
    return g * 16 + lay;
}

void TakeFirstValue(bool& flag, int32_t& first, int32_t value) {
    if (!flag) return;
    first = value;
    flag = false;
}

void TextStyle(const LineContext& line) {
    const int32_t s = TextToInt(line.RestAfter(2));
    const bool free_sizes = s == 0 && line.n >= 5;
    if (line.jg.w_FlgMjs) {
        line.jg.CurMjs = s;
        if (free_sizes) {
            line.jg.CurMjsW = line.R(1);
            line.jg.CurMjsH = line.R(2);
            line.jg.CurMjsD = line.R(3);
            line.jg.CurMjsC = line.I(4);
        }
        line.jg.w_FlgMjs = false;
    }
    line.jg.w_Mjs = s;
    if (free_sizes) {
        line.jg.w_MjsW = line.R(1);
        line.jg.w_MjsH = line.R(2);
        line.jg.w_MjsD = line.R(3);
        line.jg.w_MjsC = line.I(4);
    }
}

}  // namespace

// ---- Header lines

bool TryFileName(const LineContext& line) {
    if (!line.key.starts_with("file=")) return false;
    line.jg.ZumenFile = line.RestAfter(5);
    return true;
}

bool TryHeader(const LineContext& line) {
    if (line.key == "hk" && line.n >= 2) {
        line.jg.Jikukaku = line.R(1);
    } else if (line.key == "hs" && line.n >= 17) {
        for (int k = 0; k < 16; ++k) line.jg.LGrpScale[k] = line.R(k + 1);
    } else if (line.key == "hzs" && line.n >= 3) {
        line.jg.ZumenXsize = line.R(1);
        line.jg.ZumenYsize = line.R(2);
    } else if (line.key == "hcw" && line.n >= 11) {
        for (int k = 1; k <= 10; ++k) line.jg.Mojisyu[k].w = line.R(k);
    } else if (line.key == "hch" && line.n >= 11) {
        for (int k = 1; k <= 10; ++k) line.jg.Mojisyu[k].h = line.R(k);
    } else if (line.key == "hcd" && line.n >= 11) {
        for (int k = 1; k <= 10; ++k) line.jg.Mojisyu[k].d = line.R(k);
    } else if (line.key == "hcc" && line.n >= 11) {
        for (int k = 1; k <= 10; ++k) line.jg.Mojisyu[k].col = line.I(k);
    } else if (line.key == "hn" && line.n >= 5) {
        line.jg.AreaX1 = line.R(1);
        line.jg.AreaY1 = line.R(2);
        line.jg.AreaX2 = line.R(3);
        line.jg.AreaY2 = line.R(4);
    } else if (line.key == "hrgb" && line.n >= 9) {
        // Values beyond the table's 356 entries are dropped.
        const int last = std::min(line.n - 1, static_cast<int>(line.jg.RGB.size()));
        for (int k = 1; k <= last; ++k) line.jg.RGB[k - 1] = line.I(k);
    } else if (line.key.starts_with("hp") && line.n >= 3) {
        IndexPoint(line);
    } else if (line.key.starts_with("hhp")) {
        IndexPointNumber(line);
    } else {
        return false;
    }
    return true;
}

// ---- Layer names and attribute lines

bool TryLayerOrAttribute(const LineContext& line) {
    if (line.key.starts_with("lgn")) {
        if (line.jg.w_LGrp >= 0 && line.jg.w_LGrp < 16) {
            line.jg.LGrpName[line.jg.w_LGrp] = JoinedName(line);
        }
        return true;
    }
    if (line.key.starts_with("lyn")) {
        const int32_t slot = CurrentLayerSlot(line, line.jg.w_Lay);
        if (slot >= 0 && line.jg.w_Lay >= 0 && line.jg.w_Lay < 16) {
            line.jg.LayName[slot] = JoinedName(line);
        }
        return true;
    }
    if (line.key.starts_with("lg")) {
        const int32_t g = LayerDigit(line.key);
        TakeFirstValue(line.jg.w_FlgLGrp, line.jg.CurLGrp, g);
        line.jg.w_LGrp = g;
        if (line.n >= 2) line.jg.LGrpStat[g] = line.I(1);
    } else if (line.key.starts_with("ly")) {
        const int32_t l = LayerDigit(line.key);
        TakeFirstValue(line.jg.w_FlgLay, line.jg.CurLay, l);
        line.jg.w_Lay = l;
        const int32_t slot = CurrentLayerSlot(line, l);
        if (line.n >= 2 && slot >= 0) line.jg.LayStat[slot] = line.I(1);
    } else if (line.key.starts_with("lc")) {
        const int32_t c = TextToInt(line.RestAfter(2));
        TakeFirstValue(line.jg.w_FlgCol, line.jg.CurCol, c);
        line.jg.w_Col = c;
        if (c == 10 && line.n >= 2) line.jg.w_SlCol = line.I(1);
    } else if (line.key.starts_with("lt")) {
        line.jg.w_Ltp = TextToInt(line.RestAfter(2));
        TakeFirstValue(line.jg.w_FlgLtp, line.jg.CurLtp, line.jg.w_Ltp);
    } else if (line.key.starts_with("lw")) {
        line.jg.w_Wid = TextToInt(line.RestAfter(2));
        TakeFirstValue(line.jg.w_FlgWid, line.jg.CurWid, line.jg.w_Wid);
        line.jg.WidF = true;
    } else {
        return false;
    }
    line.EndCurve();
    return true;
}

// ---- Text settings: font, text style, "cc"

bool TryTextSetting(const LineContext& line) {
    if (line.key.starts_with("cn$")) {
        line.jg.w_Font = line.RestAfter(3);
        if (line.jg.CurFont.empty()) line.jg.CurFont = line.jg.w_Font;
        line.EndCurve();
        return true;
    }
    if (line.key.starts_with("cn")) {
        TextStyle(line);
        line.EndCurve();
        return true;
    }
    if (line.key.starts_with("cc")) {
        const char d = line.key.size() > 2 ? line.key[2] : '\0';
        line.jg.w_Mbs = (d >= '0' && d <= '8') ? d - '0' : 0;
        line.EndCurve();
        return true;
    }
    return false;
}

// ---- Markers and the point and curve settings

bool TryMarker(const LineContext& line) {
    if (line.key.size() != 2 || line.key[1] < '1' || line.key[1] > '5') return false;
    line.jg.w_Attr |= 1 << (line.key[1] - '1');
    return true;
}

bool TryPointSetting(const LineContext& line) {
    if (line.key.starts_with("pn")) {
        line.jg.w_PtCol = TextToInt(line.RestAfter(2));
        line.EndCurve();
        return true;
    }
    if (line.key == "pl") {
        ++line.jg.w_CrvNo;
        line.jg.w_CrvFl = true;
        line.jg.w_DimFl = false;
        return true;
    }
    return false;
}

}  // namespace g513
