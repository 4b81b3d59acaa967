// SPDX-License-Identifier: MIT
// The records of the drawing elements (entities) that pass through the exchange file.
// Plain value types; fields keep the short names of the exchange vocabulary.
#pragma once

#include <cstdint>
#include <string>

namespace g513 {

// Entity kinds: the `yn` values of `TEntNo`.
enum EntKind : int32_t {
    kLine = 1,
    kCircle = 2,
    kArc = 3,
    kText = 4,
    kPoint = 5,
    kMark = 6,
    kDim = 7,
    kBlock = 8,
    kSolid2 = 9,
    kSolid3 = 10,
    kSolid4 = 11,
    kSolidC = 12,
    kSolidE = 13,
    kSolidO = 14,
    kSolidG = 15,
};

// Marker bits of `TEntAttr::Attr`, set by the lines "z1" to "z5" ahead of an entity.
inline constexpr int32_t kAttrZ1 = 1;
inline constexpr int32_t kAttrZ2 = 2;
inline constexpr int32_t kAttrZ3 = 4;
inline constexpr int32_t kAttrZ4 = 8;
inline constexpr int32_t kAttrZ5 = 16;
// An entity carrying either of these bits is never a target of the gap search.
inline constexpr int32_t kAttrNotTarget = kAttrZ1 | kAttrZ3;

struct TIndPoint {
    bool flg = false;
    double x = 0, y = 0;
    int32_t sta = 0;
};

struct TEntNo {
    int32_t yn = 0;  // entity kind
    int32_t no = 0;  // 0-based index in that kind's table
};

struct TEntAttr {
    int32_t IPNo = 0, LGrp = 0, Lay = 0, Col = 0, Ltp = 0, Wid = 0, Attr = 0;
};

struct TEntLine {
    TEntAttr att;
    int32_t CrvNo = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TEntCircle {
    TEntAttr att;
    double cx = 0, cy = 0, cr = 0;
};

struct TEntArc {
    TEntAttr att;
    double cx = 0, cy = 0, cr = 0, sa = 0, ea = 0, he = 0, ka = 0;
};

struct TEntText {
    TEntAttr att;
    int32_t no = 0, cc = 0, cn = 0;
    double mw = 0, mh = 0, md = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string fo, st;
};

struct TEntPnt {
    TEntAttr att;
    double px = 0, py = 0;
};

struct TEntMark {
    TEntAttr att;
    double px = 0, py = 0, bai = 0, ang = 0;
    int32_t cod = 0;
};

struct TEntDim {
    TEntAttr att;
    TEntLine lin;
    TEntText txt;
};

struct TEntBlk {
    TEntAttr att;
    double px = 0, py = 0;
    std::string nam;
};

struct TEntSld2 {
    TEntAttr att;
    int32_t Color = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TEntSld3 {
    TEntAttr att;
    int32_t Color = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

struct TEntSld4 {
    TEntAttr att;
    int32_t Color = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

struct TEntSldC {
    TEntAttr att;
    int32_t Color = 0;
    double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0;
    int32_t fl = 0;
};

struct TEntSldD {
    TEntAttr att;
    int32_t Color = 0;
    double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0, ri = 0;
};

struct TPLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One entry of the text style table `Mojisyu`.
struct TMojisyu {
    double w = 3, h = 3, d = 0;
    int32_t col = 2;
};

}  // namespace g513
