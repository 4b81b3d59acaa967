// SPDX-License-Identifier: MIT
// The exchange state: its defaults, the reset to them, and the small record operations.
#include "exchange/jgdata.h"

#include <gtest/gtest.h>

namespace g513 {
namespace {

// Both a new object and one reset by DataInit are held to this one list, so a default added or
// changed here is checked on either path.
void ExpectDefaults(const TJGdata& jg) {
    EXPECT_TRUE(jg.w_FlgLGrp && jg.w_FlgLay && jg.w_FlgCol && jg.w_FlgLtp && jg.w_FlgWid &&
                jg.w_FlgMjs && jg.w_FlgMbs && jg.w_FlgFont && jg.w_FlgPCol && jg.w_FlgSCol);
    EXPECT_EQ(jg.w_IPNo, 0);
    EXPECT_EQ(jg.w_LGrp, 0);
    EXPECT_EQ(jg.w_Lay, 0);
    EXPECT_EQ(jg.w_Col, 1);
    EXPECT_EQ(jg.w_Ltp, 1);
    EXPECT_EQ(jg.w_Wid, 0);
    EXPECT_EQ(jg.w_Mjs, 1);
    EXPECT_EQ(jg.w_MjsW, 2);
    EXPECT_EQ(jg.w_MjsH, 2);
    EXPECT_EQ(jg.w_MjsD, 0);
    EXPECT_EQ(jg.w_MjsC, 1);
    EXPECT_EQ(jg.w_Mbs, 0);
    // The running font has a name by default, while CurFont, checked further down, starts empty;
    // the two defaults must not be merged.
    EXPECT_EQ(jg.w_Font, "<ＭＳ ゴシック>");
    EXPECT_EQ(jg.w_Attr, 0);
    EXPECT_EQ(jg.w_CrvNo, 0);
    EXPECT_FALSE(jg.w_CrvFl);
    EXPECT_FALSE(jg.w_DimFl);
    EXPECT_EQ(jg.w_PtCol, 1);
    EXPECT_EQ(jg.w_SlCol, 0);

    EXPECT_FALSE(jg.MojiCode);
    EXPECT_EQ(jg.Jikukaku, 0);
    EXPECT_EQ(jg.ZumenFile, "");
    for (double s : jg.LGrpScale) EXPECT_EQ(s, 1);
    EXPECT_EQ(jg.ZumenXsize, 1189);
    EXPECT_EQ(jg.ZumenYsize, 841);
    // The text kinds are numbered from 1 to 10 and index the array directly, so element 0 is not
    // looked at.
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(jg.Mojisyu[k].w, 3);
        EXPECT_EQ(jg.Mojisyu[k].h, 3);
        EXPECT_EQ(jg.Mojisyu[k].d, 0);
        EXPECT_EQ(jg.Mojisyu[k].col, 2);
    }
    for (int32_t v : jg.RGB) EXPECT_EQ(v, 0);
    EXPECT_FALSE(jg.Zusun);
    EXPECT_EQ(jg.AreaX1, 0);
    EXPECT_EQ(jg.AreaY2, 0);
    EXPECT_EQ(jg.CurLGrp, 0);
    EXPECT_EQ(jg.CurLay, 0);
    EXPECT_EQ(jg.CurCol, 1);
    EXPECT_EQ(jg.CurLtp, 1);
    EXPECT_EQ(jg.CurWid, 0);
    EXPECT_EQ(jg.CurMjs, 1);
    EXPECT_EQ(jg.CurMjsW, 2);
    EXPECT_EQ(jg.CurMjsH, 2);
    EXPECT_EQ(jg.CurMjsD, 0);
    EXPECT_EQ(jg.CurMjsC, 1);
    EXPECT_EQ(jg.CurFont, "");

    ASSERT_EQ(jg.IPoints.size(), 100u);
    for (const TIndPoint& p : jg.IPoints) {
        EXPECT_FALSE(p.flg);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.sta, 0);
    }
    EXPECT_EQ(jg.IPointN, 0);
    EXPECT_FALSE(jg.WidF);
    EXPECT_EQ(jg.LGrpStat, std::vector<int32_t>(16, 0));
    EXPECT_EQ(jg.LGrpName, std::vector<std::string>(16));
    // The layers of all groups lie in one flat list, 16 groups of 16 layers, which gives 256
    // entries.
    EXPECT_EQ(jg.LayStat, std::vector<int32_t>(256, 0));
    EXPECT_EQ(jg.LayName, std::vector<std::string>(256));

    EXPECT_EQ(jg.EntN(), 0);
    EXPECT_TRUE(jg.EntLine.empty() && jg.EntCirc.empty() && jg.EntArc.empty() &&
                jg.EntText.empty() && jg.EntPnt.empty() && jg.EntMark.empty() &&
                jg.EntDim.empty() && jg.EntBlk.empty() && jg.EntSld2.empty() &&
                jg.EntSld3.empty() && jg.EntSld4.empty() && jg.EntSldC.empty() &&
                jg.EntSldE.empty() && jg.EntSldO.empty() && jg.EntSldG.empty());
    const TEntLine& sun = jg.EntSunLine;
    EXPECT_EQ(sun.att.IPNo, 0);
    EXPECT_EQ(sun.att.Col, 1);
    EXPECT_EQ(sun.att.Ltp, 1);
    EXPECT_EQ(sun.att.Wid, 0);
    EXPECT_EQ(sun.att.Attr, 0);
    EXPECT_EQ(sun.CrvNo, 0);
    EXPECT_EQ(sun.x1, 0);
    // The default line runs from x = 0 to x = 1, so unlike the other coordinates x2 does not start
    // at 0.
    EXPECT_EQ(sun.x2, 1);
    EXPECT_EQ(sun.y2, 0);
    EXPECT_EQ(jg.t_MemN(), 0);
    EXPECT_EQ(jg.t_PLineN(), 0);
    EXPECT_EQ(jg.aCol, 0);
    EXPECT_EQ(jg.aSCol, 0);
}

TEST(JGdata, CreatedWithEveryDefault) {
    const TJGdata jg;
    ExpectDefaults(jg);
}

TEST(JGdata, DataInitRestoresEveryDefault) {
    TJGdata jg;
    // These lines move settings, names and flags away from their defaults, so that the reset has
    // something to undo. They are parsed in order by one object, and "pl" and "msg" also put it in
    // the middle of a curve and a dimension.
    for (const char* line : {"hzs 1 1",     "hcw 9 9 9 9 9 9 9 9 9 9",
                             "lg3 1",       "lgnX",
                             "ly2 1",       "lc5",
                             "lt2",         "lw3",
                             "cn0 1 1 1 1", "cn$F",
                             "cc3",         "pn4",
                             "lc10 9",      "hp3 1 2",
                             "hhp4",        "z1",
                             "pl",          "msg",
                             "0 0 1 1",     "hk 2",
                             "file=x",      "bz",
                             "hn 1 2 3 4",  "hrgb 1 2 3 4 5 6 7 8"}) {
        jg.ParseLine(line);
    }
    jg.MojiCode = true;
    jg.ParseLine("#");
    jg.ParseLine("0 0 1 1");
    jg.ParseLine("ci 0 0 1");
    // The output side is filled too: a written line, a buffered segment and a colour, which
    // ExpectDefaults looks for through t_MemN, t_PLineN and aCol.
    jg.SendMem("x");
    jg.t_PLine.push_back({});
    jg.aCol = 3;
    // Without entities at this point, the checks for empty lists after the reset would pass even
    // if DataInit cleared nothing.
    ASSERT_EQ(jg.EntN(), 2);

    jg.DataInit();
    ExpectDefaults(jg);
}

TEST(JGdata, SetEntNoAppendsKindAndIndex) {
    TJGdata jg;
    // Entries keep the order of the calls and are not sorted by kind. Index 7 is taken although no
    // line is stored, so the method does not check it against the entity lists.
    jg.SetEntNo(kArc, 0);
    jg.SetEntNo(kLine, 7);
    ASSERT_EQ(jg.EntN(), 2);
    EXPECT_EQ(jg.EntNo[1].yn, kLine);
    EXPECT_EQ(jg.EntNo[1].no, 7);
}

TEST(JGdata, SetEntAttrTakesTheRunningState) {
    TJGdata jg;
    // Every setting gets its own value, so two swapped fields would show. The markers add up
    // instead of replacing each other: z1 contributes 1 and z3 contributes 4, which gives the 5
    // expected in Attr.
    for (const char* line : {"lg2", "ly3", "lc4", "lt5", "lw6", "hhp7", "z1", "z3"}) {
        jg.ParseLine(line);
    }
    TEntAttr at;
    jg.SetEntAttr(at);
    EXPECT_EQ(at.IPNo, 7);
    EXPECT_EQ(at.LGrp, 2);
    EXPECT_EQ(at.Lay, 3);
    EXPECT_EQ(at.Col, 4);
    EXPECT_EQ(at.Ltp, 5);
    EXPECT_EQ(at.Wid, 6);
    EXPECT_EQ(at.Attr, 5);
}

TEST(JGdata, CopyEntAttrCopiesAllSevenFields) {
    // Seven different values make a skipped or crossed field visible. The initialiser follows the
    // field order IPNo, LGrp, Lay, Col, Ltp, Wid, Attr.
    const TEntAttr from{11, 12, 13, 14, 15, 16, 17};
    TEntAttr to;
    // The destination comes first and the source second.
    TJGdata::CopyEntAttr(to, from);
    EXPECT_EQ(to.IPNo, 11);
    EXPECT_EQ(to.LGrp, 12);
    EXPECT_EQ(to.Lay, 13);
    EXPECT_EQ(to.Col, 14);
    EXPECT_EQ(to.Ltp, 15);
    EXPECT_EQ(to.Wid, 16);
    EXPECT_EQ(to.Attr, 17);
}

TEST(ExchangeFileBeside, IsTheExchangeFileInTheProgramsOwnFolder) {
    struct Case {
        std::string_view program, file;
    };
    // Everything up to the last separator is kept, whichever of the two kinds it is, and the name
    // after it is replaced. In the mixed path the last one is "/", so the earlier backslash stays
    // untouched. A bare name has no folder and gives the bare file name, while "/g513" keeps its
    // root slash.
    const Case cases[] = {
        {"/opt/cad/gapfill", "/opt/cad/JWC_TEMP.TXT"},
        {"C:\\CAD\\ext\\g513.exe", "C:\\CAD\\ext\\JWC_TEMP.TXT"},
        {"C:/CAD\\mixed/g513.exe", "C:/CAD\\mixed/JWC_TEMP.TXT"},
        {"g513.exe", "JWC_TEMP.TXT"},
        {"/g513", "/JWC_TEMP.TXT"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExchangeFileBeside(c.program), c.file) << c.program;
}

}  // namespace
}  // namespace g513
