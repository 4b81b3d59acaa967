// SPDX-License-Identifier: MIT
// The exchange state itself: its defaults, and the small operations that record an entity's
// place in reading order and its attributes.
#include "exchange/jgdata.h"

namespace g513 {

namespace {

constexpr int kLayerGroups = 16;
// Layers lie in one flat table indexed by group * 16 + layer, so layer 3 of group 2 is entry 35 of
// 256.
constexpr int kLayers = kLayerGroups * 16;
// One more than the highest slot number, so that slot 99 can be indexed directly.
constexpr int kIndexPointSlots = 100;

}  // namespace

// Most plain members have no initialiser in the class, so they hold no defined value until
// DataInit has run.
TJGdata::TJGdata() {
    DataInit();
}

// Returns the object to its defaults for another exchange. FullPrecision is not touched, so a
// caller's choice survives the reset.
void TJGdata::DataInit() {
    // The running attribute state starts as the writer's reset leaves it.
    S_Init();
    w_IPNo = 0;
    w_Attr = 0;
    w_CrvNo = 0;
    w_CrvFl = false;
    w_DimFl = false;

    MojiCode = false;
    Jikukaku = 0;
    ZumenFile.clear();
    LGrpScale.fill(1);
    ZumenXsize = 1189;
    ZumenYsize = 841;
    Mojisyu.fill(TMojisyu{});
    RGB.fill(0);
    Zusun = false;
    AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0;
    CurLGrp = 0;
    CurLay = 0;
    CurCol = 1;
    CurLtp = 1;
    CurWid = 0;
    CurMjs = 1;
    CurMjsW = 2;
    CurMjsH = 2;
    CurMjsD = 0;
    CurMjsC = 1;
    CurFont.clear();

    IPoints.assign(kIndexPointSlots, TIndPoint{});
    IPointN = 0;
    WidF = false;
    LGrpStat.assign(kLayerGroups, 0);
    LGrpName.assign(kLayerGroups, std::string());
    LayStat.assign(kLayers, 0);
    LayName.assign(kLayers, std::string());

    // Assigning empty vectors (rather than clear()) also gives the storage back.
    EntNo = {};
    EntLine = {};
    EntSunLine = TEntLine{};
    EntSunLine.att.Col = 1;
    EntSunLine.att.Ltp = 1;
    EntSunLine.x2 = 1;
    EntCirc = {};
    EntArc = {};
    EntText = {};
    EntPnt = {};
    EntMark = {};
    EntDim = {};
    EntBlk = {};
    EntSld2 = {};
    EntSld3 = {};
    EntSld4 = {};
    EntSldC = {};
    EntSldE = {};
    EntSldO = {};
    EntSldG = {};

    t_Mem.clear();
    t_PLine = {};
    aCol = 0;
    aSCol = 0;
}

// Appends one entry to the reading order: a_yn is the entity's kind and a_no its index in that
// kind's table. The index is not checked here.
void TJGdata::SetEntNo(int32_t a_yn, int32_t a_no) {
    EntNo.push_back(TEntNo{a_yn, a_no});
}

void TJGdata::SetEntAttr(TEntAttr& at) const {
    at.IPNo = w_IPNo;
    at.LGrp = w_LGrp;
    at.Lay = w_Lay;
    at.Col = w_Col;
    at.Ltp = w_Ltp;
    at.Wid = w_Wid;
    at.Attr = w_Attr;
}

void TJGdata::CopyEntAttr(TEntAttr& a1, const TEntAttr& a2) {
    a1 = a2;
}

// Call this after SetEntAttr, because both branches overwrite att.Col.
void TJGdata::SetTextStyle(TEntText& t) const {
    t.cc = w_Mbs;
    t.cn = w_Mjs;
    // The range check also guards the lookup, as Mojisyu has entries 0 to 10 and entry 0 is
    // unused. Style 0 or 11 therefore takes the free style's values.
    if (w_Mjs >= 1 && w_Mjs <= 10) {
        const TMojisyu& style = Mojisyu[w_Mjs];
        t.mw = style.w;
        t.mh = style.h;
        t.md = style.d;
        t.att.Col = style.col;
    } else {
        t.mw = w_MjsW;
        t.mh = w_MjsH;
        t.md = w_MjsD;
        t.att.Col = w_MjsC;
    }
    t.fo = w_Font;
}

std::string ExchangeFileBeside(std::string_view program_path) {
    const size_t slash = program_path.find_last_of("/\\");
    // The separator stays in the prefix: for C:\tools\run.exe it is at 8, so 9 characters are kept
    // before the file name. A path without a separator gives the bare name, which is relative to
    // the current directory.
    const size_t folder = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(program_path.substr(0, folder)) + std::string(kExchangeFileName);
}

}  // namespace g513
