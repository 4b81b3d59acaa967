// SPDX-License-Identifier: MIT
// The rules that apply one line of the exchange file, cut into tokens, to a TJGdata: what every
// rule reads of the line, and the rules by concern, those that set something
// (setting_lines.cpp) and those that add an entity (entity_lines.cpp). Each Try... rule returns
// true when it took the line, so that a rule whose token condition fails lets the later ones be
// tried; the reader tries them in the order of the file format.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "exchange/jgdata.h"
#include "text/conversions.h"

namespace g513 {

// One line's tokens and the data they are applied to.
struct LineContext {
    LineContext(TJGdata& jg, const LineTokens& t) : jg(jg), t(t), n(t.count()), key(t[0]) {}

    TJGdata& jg;
    const LineTokens& t;
    const int n;                 // the count of tokens
    const std::string_view key;  // token 0

    double R(int k) const { return TextToReal(t[k]); }
    int32_t I(int k) const { return TextToInt(t[k]); }
    std::string_view RestAfter(size_t m) const { return key.substr(std::min(m, key.size())); }

    // The resets after a line: a setting ends a curve; an entity ends every pending attribute.
    void EndCurve() const { jg.w_CrvFl = false; }
    void ResetAll() const {
        jg.w_Attr = 0;
        jg.w_IPNo = 0;
        jg.w_CrvFl = false;
        jg.w_DimFl = false;
    }

    // Records the new entity's place in reading order, appends its record and gives it the
    // current attributes.
    template <class Record>
    Record& NewEntity(std::vector<Record>& table, int32_t kind) const {
        jg.SetEntNo(kind, static_cast<int32_t>(table.size()));
        Record& rec = table.emplace_back();
        jg.SetEntAttr(rec.att);
        return rec;
    }
};

// ---- Settings (setting_lines.cpp)
bool TryFileName(const LineContext& line);          // "file=..."
bool TryHeader(const LineContext& line);            // "h...": header values, index points
bool TryLayerOrAttribute(const LineContext& line);  // "l...": layer names, running attributes
bool TryTextSetting(const LineContext& line);       // "cn$", "cn", "cc"
bool TryMarker(const LineContext& line);            // "z1" to "z5"
bool TryPointSetting(const LineContext& line);      // "pn", "pl"

// ---- Entities (entity_lines.cpp)
bool TryCircleArcOrText(const LineContext& line);  // "ci", the text keys
bool TryPointOrMark(const LineContext& line);      // "pt"
bool TryBlock(const LineContext& line);            // "BL"
bool TrySolid(const LineContext& line);            // "sl", "sc", "se", "so", "sg"

// Four bare numbers: a line segment, or the line of the dimension being read. Most lines of a
// drawing are these: defined here so that the reader's loop has it inline.
inline void LineSegment(const LineContext& line) {
    const auto fill_coordinates = [&line](TEntLine& l) {
        l.x1 = line.R(0);
        l.y1 = line.R(1);
        l.x2 = line.R(2);
        l.y2 = line.R(3);
    };
    if (line.jg.w_DimFl) {
        TEntLine& dim_line = line.jg.EntSunLine;
        line.jg.SetEntAttr(dim_line.att);
        dim_line.CrvNo = 0;
        fill_coordinates(dim_line);
    } else {
        TEntLine& l = line.NewEntity(line.jg.EntLine, kLine);
        l.CrvNo = line.jg.w_CrvFl ? line.jg.w_CrvNo : 0;
        fill_coordinates(l);
    }
    line.jg.w_Attr = 0;
    line.jg.w_IPNo = 0;
}

}  // namespace g513
