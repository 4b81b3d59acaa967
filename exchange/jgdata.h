// SPDX-License-Identifier: MIT
// TJGdata: everything the program knows about one exchange with the host. It holds the header
// values and layer tables read from the exchange file, the entity tables in reading order, the
// running attribute state used both while reading and while writing commands, and the command
// buffer that becomes the response.
//
// The methods are spread over the files of this folder: jgdata.cpp (state), reader.cpp (reading
// the exchange file), writer.cpp (attribute and line commands, saving), commands.cpp (the other
// entity commands), builder.cpp (adding entities in memory) and reemit.cpp (writing the stored
// entities back).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Installed under include/g513/ for commands built on the library: headers of the package
// include each other by relative paths (see platform/CMakeLists.txt).
#include "../platform/platform.h"
#include "../text/conversions.h"
#include "command_buffer.h"
#include "records.h"

namespace g513 {

// The exchange file the host writes into an external command's folder before starting it, and
// reads back as the command's answer once it ends.
inline constexpr std::string_view kExchangeFileName = "JWC_TEMP.TXT";

// The exchange file of the program at `program_path` (as platform::OwnPath gives it): the one in
// the program's own folder. Both '/' and '\\' end a folder.
std::string ExchangeFileBeside(std::string_view program_path);

// The tokens of one exchange-file line. The texts are views into the line itself when no
// character had to be dropped from it, else into one scratch buffer that is reused from line to
// line; either way splitting allocates nothing once the buffer has grown, and the tokens stay
// valid until the next Split while the line lives.
class LineTokens {
  public:
    static constexpr int kMaxTokens = 400;

    // Splits `line` by the exchange file's rules; returns false when every token is empty.
    bool Split(std::string_view line);
    int count() const { return count_; }
    std::string_view operator[](int k) const { return tokens_[k]; }

  private:
    std::string scratch_;
    std::array<std::string_view, kMaxTokens> tokens_{};
    int count_ = 0;
};

class TJGdata {
  public:
    TJGdata();

    // ---- Running attribute state: while reading, the first-value flags and the current
    // attributes; while writing, the flags and the values last written.
    bool w_FlgLGrp, w_FlgLay, w_FlgCol, w_FlgLtp, w_FlgWid, w_FlgMjs, w_FlgMbs, w_FlgFont,
        w_FlgPCol, w_FlgSCol;
    int32_t w_IPNo;
    int32_t w_LGrp, w_Lay;
    int32_t w_Col, w_Ltp, w_Wid;
    int32_t w_Mjs;
    double w_MjsW, w_MjsH, w_MjsD;
    int32_t w_MjsC;
    int32_t w_Mbs;
    std::string w_Font;
    int32_t w_Attr;
    int32_t w_CrvNo;
    bool w_CrvFl;
    bool w_DimFl;
    int32_t w_PtCol;
    int32_t w_SlCol;

    // ---- Header values and the drawing's first attributes.
    bool MojiCode;  // the exchange file was UTF-8 with its mark; the response is then UTF-8
    double Jikukaku;
    std::string ZumenFile;
    std::array<double, 16> LGrpScale;
    double ZumenXsize, ZumenYsize;
    std::array<TMojisyu, 11> Mojisyu;  // text styles 1 to 10; entry 0 is unused
    std::array<int32_t, 356> RGB;
    bool Zusun;
    double AreaX1, AreaY1, AreaX2, AreaY2;
    int32_t CurLGrp, CurLay;
    int32_t CurCol, CurLtp, CurWid;
    int32_t CurMjs;
    double CurMjsW, CurMjsH, CurMjsD;
    int32_t CurMjsC;
    std::string CurFont;

    // ---- Indexed points (slots 1 to 99) and layer tables.
    std::vector<TIndPoint> IPoints;
    int32_t IPointN;
    bool WidF;
    std::vector<int32_t> LGrpStat;  // per layer group 0 to 15
    std::vector<std::string> LGrpName;
    std::vector<int32_t> LayStat;  // per layer, index group * 16 + layer
    std::vector<std::string> LayName;

    // ---- Entity tables. Each table's count (EntLineN and so on) is its size().
    std::vector<TEntNo> EntNo;  // every entity in reading or building order; EntN = size()
    std::vector<TEntLine> EntLine;
    TEntLine EntSunLine;  // the line of the dimension being read
    std::vector<TEntCircle> EntCirc;
    std::vector<TEntArc> EntArc;
    std::vector<TEntText> EntText;
    std::vector<TEntPnt> EntPnt;
    std::vector<TEntMark> EntMark;
    std::vector<TEntDim> EntDim;
    std::vector<TEntBlk> EntBlk;
    std::vector<TEntSld2> EntSld2;
    std::vector<TEntSld3> EntSld3;
    std::vector<TEntSld4> EntSld4;
    std::vector<TEntSldC> EntSldC;
    std::vector<TEntSldC> EntSldE;
    std::vector<TEntSldD> EntSldO;
    std::vector<TEntSldD> EntSldG;

    // Writes the numbers of line, circle and arc commands in full (RealToShortestText, which
    // reads back to the bit) rather than in the host's 15 digits: for exchange files that carry
    // a drawing's exact geometry to another run of the gap filling rather than to the host.
    bool FullPrecision = false;

    // ---- Command buffer (t_MemN = size()) and polyline buffer (t_PLineN = size()).
    CommandBuffer t_Mem;
    std::vector<TPLine> t_PLine;

    int32_t aCol, aSCol;  // colour values kept by the entity builder

    int32_t EntN() const { return static_cast<int32_t>(EntNo.size()); }
    int32_t EntLineN() const { return static_cast<int32_t>(EntLine.size()); }
    int32_t EntCircN() const { return static_cast<int32_t>(EntCirc.size()); }
    int32_t EntArcN() const { return static_cast<int32_t>(EntArc.size()); }
    int32_t t_MemN() const { return static_cast<int32_t>(t_Mem.size()); }
    int32_t t_PLineN() const { return static_cast<int32_t>(t_PLine.size()); }

    // ---- State (jgdata.cpp)
    void DataInit();
    void SetEntNo(int32_t a_yn, int32_t a_no);
    void SetEntAttr(TEntAttr& at) const;
    static void CopyEntAttr(TEntAttr& a1, const TEntAttr& a2);
    // A text's "cc" code, style number, sizes, colour and font from the current text style:
    // those of a numbered style 1 to 10, else the free style's.
    void SetTextStyle(TEntText& t) const;

    // ---- Reading (reader.cpp). A missing or unreadable file leaves the tables empty; the
    // result tells the two apart from a file that was read. `read` (when given) hears after
    // each piece how many bytes of the file are read, and the file's size.
    using ReadProgress = std::function<void(uint64_t bytes_done, uint64_t file_size)>;
    platform::ReadResult OpenTempFile(std::string_view fn, const ReadProgress& read = {});
    // Applies every line of a decoded text, first to last: what OpenTempFile does with each
    // piece of the file, and the whole reading of a text that is already in memory.
    void ParseText(std::string_view text);
    void ParseLine(std::string_view line);

    // ---- Attribute and line commands, saving (writer.cpp)
    void S_Init();
    void SendMem(std::string_view s);
    void S_Comment(std::string_view s);
    void S_Area();
    void S_LGrp(int32_t lgrp);
    void S_Lay(int32_t lay);
    void S_Col(int32_t col, int32_t mode);
    void S_Ltp(int32_t ltp, int32_t mode);
    void S_Wid(int32_t wid);
    void S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
    void S_Mbs(int32_t mbs);
    void S_Font(std::string_view fnt);
    void S_PCol(int32_t col, int32_t mode);
    void S_SCol(int32_t col);
    void S_SColRGB(int32_t r, int32_t g, int32_t b);
    void S_Attr(int32_t att);
    void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
    void S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5);
    void S_Line(double x1, double y1, double x2, double y2);
    // The longest line S_Line appends: four numbers and three blanks.
    static constexpr size_t kLineCommandMax = 4 * std::max(kRealTextMax, kShortestRealTextMax) + 3;
    // Writes the response over `fn` without ever leaving it partly written. On failure no file
    // of that name is left (the host would take a stale one for the answer); the result is
    // false and `error` (when given) says why.
    bool SaveTempFile(std::string_view fn, std::string* error = nullptr) const;
    // The bytes SaveTempFile writes, for a caller that saves them by its own rules: the command
    // buffer itself where it needs no encoding, else `encoded`, which then holds them.
    std::string_view ResponseFileBytes(std::string& encoded) const;
    void StopExchange();

    // ---- Other entity commands (commands.cpp)
    void S_PLineStart();
    void S_PLineEnd();
    void S_PLine();
    void S_PLineReset();
    void S_PLineSet(double px1, double py1, double px2, double py2);
    void S_Ten(double x, double y);
    void S_Mark(double x, double y, double bai, double ang, int32_t cod);
    void S_Circle(double x, double y, double r);
    void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
    void S_Text(int32_t no, double x1, double y1, double x2, double y2, std::string_view m);
    void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
               double ty2, std::string_view m);
    void S_Solid2(double x1, double y1, double x2, double y2);
    void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
    void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                  double y4);
    void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                  int32_t cod);
    void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                  int32_t cod);
    void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                  double ri);
    void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                  double ri);

    // ---- Entity builder (builder.cpp)
    void A_LGrp(int32_t lgrp);
    void A_Lay(int32_t lay);
    void A_Col(int32_t col, int32_t mode);
    void A_Ltp(int32_t ltp, int32_t mode);
    void A_Wid(int32_t wid);
    void A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
    void A_Mbs(int32_t mbs);
    void A_Font(std::string_view fnt);
    void A_PCol(int32_t col, int32_t mode);
    void A_SCol(int32_t col);
    void A_SColRGB(int32_t r, int32_t g, int32_t b);
    void A_Attr(int32_t att);

    void A_Line(double ax1, double ay1, double ax2, double ay2);
    void A_Line(TEntAttr at, double ax1, double ay1, double ax2, double ay2);
    void A_Ten(double ax, double ay);
    void A_Ten(TEntAttr at, double ax, double ay);
    void A_Mark(double ax, double ay, double abai, double aang, int32_t acod);
    void A_Mark(TEntAttr at, double ax, double ay, double abai, double aang, int32_t acod);
    void A_Circle(double ax, double ay, double ar);
    void A_Circle(TEntAttr at, double ax, double ay, double ar);
    void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
    void A_Arc(TEntAttr at, double ax, double ay, double ar, double asa, double aea, double ah,
               double aka);
    void A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2, std::string_view am);
    void A_Text(TEntAttr at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
                std::string_view am);
    void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
               double ty2, std::string_view m);
    void A_Dim(TEntAttr at, double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
               double tx2, double ty2, std::string_view m);
    void A_Solid2(double ax1, double ay1, double ax2, double ay2);
    void A_Solid2(TEntAttr at, double ax1, double ay1, double ax2, double ay2);
    void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
    void A_Solid3(TEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3,
                  double ay3);
    void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                  double ax4, double ay4);
    void A_Solid4(TEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3,
                  double ay3, double ax4, double ay4);
    void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  int32_t acod);
    void A_SolidC(TEntAttr at, double ax, double ay, double ar, double ah, double aka, double asa,
                  double ada, int32_t acod);
    void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  int32_t acod);
    void A_SolidD(TEntAttr at, double ax, double ay, double ar, double ah, double aka, double asa,
                  double ada, int32_t acod);
    void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  double ari);
    void A_SolidO(TEntAttr at, double ax, double ay, double ar, double ah, double aka, double asa,
                  double ada, double ari);
    void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  double ari);
    void A_SolidG(TEntAttr at, double ax, double ay, double ar, double ah, double aka, double asa,
                  double ada, double ari);

    // ---- Bulk re-emission (reemit.cpp): every stored entity written back in entity order;
    // S_EntAllp writes the lines of curves as "pl" ... "#" groups after all other entities.
    // Escape, held down while it runs, throws the response away.
    //
    // Attributes that replace each entity's own for the whole re-emission. The layer group and
    // the layer replace only when they lie in 0 to 15; any other value replaces unless it is
    // kKeep. The defaults keep everything.
    struct ReemitOverrides {
        static constexpr int32_t kKeep = -1;
        int32_t layer_group = kKeep;
        int32_t layer = kKeep;
        // Lines, circles, arcs, points, marks, dimension lines and solids.
        int32_t colour = kKeep;
        // Lines, circles, arcs and dimension lines.
        int32_t line_type = kKeep;
        // Lines, circles, arcs, points, marks, dimension lines, two-point and SolidD solids.
        int32_t width = kKeep;
        // Texts and dimension texts, which are then written in the free text style.
        int32_t text_colour = kKeep;
        // The "cc" code of texts and dimension texts.
        int32_t text_code = kKeep;
        // The solid colour value that solids take when `colour` is 10.
        int32_t solid_colour = 0;
    };
    void S_EntAll(const ReemitOverrides& overrides);
    void S_EntAllp(const ReemitOverrides& overrides);
    // The same with the overrides in the order of the fields above.
    void S_EntAll(int32_t layer_group, int32_t layer, int32_t colour, int32_t line_type,
                  int32_t width, int32_t text_colour, int32_t text_code, int32_t solid_colour);
    void S_EntAllp(int32_t layer_group, int32_t layer, int32_t colour, int32_t line_type,
                   int32_t width, int32_t text_colour, int32_t text_code, int32_t solid_colour);

    int32_t MapCol(int32_t n) const;
    int32_t MapLtp(int32_t n) const;
    static int32_t ColToRGB(int32_t n);

  private:
    // The text style that S_Mjs writes and A_Mjs sets: mode 1 maps the colour, and a style
    // outside 0 to 10 falls back to the drawing's first style with its free-style values.
    void NormalizeTextStyle(int32_t& mjs, double& mw, double& mh, double& md, int32_t& col,
                            int32_t mode) const;

    // ---- Per-kind emitters of the re-emission (reemit.cpp). Each writes the entity at index
    // `no` of its own table with the attribute commands it needs; an index outside the table
    // writes nothing.
    void S_EntOne(const TEntNo& entry, const ReemitOverrides& a);
    void S_EntLine(int32_t no, const ReemitOverrides& a);
    void S_EntLineP(int32_t no, int32_t p, int32_t& c, const ReemitOverrides& a);
    void S_EntCirc(int32_t no, const ReemitOverrides& a);
    void S_EntArc(int32_t no, const ReemitOverrides& a);
    void S_EntText(int32_t no, const ReemitOverrides& a);
    void S_EntPnt(int32_t no, const ReemitOverrides& a);
    void S_EntMark(int32_t no, const ReemitOverrides& a);
    void S_EntDim(int32_t no, const ReemitOverrides& a);
    void S_EntSld2(int32_t no, const ReemitOverrides& a);
    void S_EntSld3(int32_t no, const ReemitOverrides& a);
    void S_EntSld4(int32_t no, const ReemitOverrides& a);
    void S_EntSldC(int32_t no, const ReemitOverrides& a);
    void S_EntSldE(int32_t no, const ReemitOverrides& a);
    void S_EntSldO(int32_t no, const ReemitOverrides& a);
    void S_EntSldG(int32_t no, const ReemitOverrides& a);
    // Attribute commands shared by several emitters: layer group and layer; colour, line type
    // and width; text style, "cc" code and font; the colour of a solid.
    void S_EntLayer(const TEntAttr& att, const ReemitOverrides& a);
    void S_EntPen(const TEntAttr& att, const ReemitOverrides& a);
    void S_EntTextStyle(const TEntText& t, const ReemitOverrides& a);
    void S_EntSolidColour(const TEntAttr& att, int32_t colour, const ReemitOverrides& a);

    LineTokens tokens_;
};

}  // namespace g513
