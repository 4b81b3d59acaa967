// SPDX-License-Identifier: MIT
// Fuzz harness for the exchange-file reader: any bytes, in any of the encodings the byte-order
// mark selects, are read into a TJGdata through the file, as the program reads them. The tables
// must stay consistent, every text valid UTF-8, and the texts must survive being written back;
// the file read in small pieces must decode to the text of the whole.
#include <array>
#include <string>
#include <vector>

#include "exchange/jgdata.h"
#include "harness.h"
#include "platform/text_codec.h"

namespace {

using g513::fuzz::Require;

bool ValidUtf8(std::string_view text) {
    return g513::SanitizeUtf8(text) == text;
}

// Each entity kind's entries in the reading order number that kind's table 0, 1, 2, ...
void CheckEntityOrder(const g513::TJGdata& jg) {
    const std::array<std::size_t, 16> sizes = {
        0,
        jg.EntLine.size(),
        jg.EntCirc.size(),
        jg.EntArc.size(),
        jg.EntText.size(),
        jg.EntPnt.size(),
        jg.EntMark.size(),
        jg.EntDim.size(),
        jg.EntBlk.size(),
        jg.EntSld2.size(),
        jg.EntSld3.size(),
        jg.EntSld4.size(),
        jg.EntSldC.size(),
        jg.EntSldE.size(),
        jg.EntSldO.size(),
        jg.EntSldG.size(),
    };
    std::array<std::size_t, 16> next{};
    for (const g513::TEntNo& entry : jg.EntNo) {
        Require(entry.yn >= 1 && entry.yn <= 15, "entity of an unknown kind");
        Require(entry.no >= 0 && static_cast<std::size_t>(entry.no) == next[entry.yn]++,
                "entity index out of order");
    }
    for (std::size_t kind = 1; kind < sizes.size(); ++kind) {
        Require(next[kind] == sizes[kind], "entity table without its entries");
    }
}

std::vector<std::string> TextsOf(const g513::TJGdata& jg) {
    std::vector<std::string> texts = {jg.ZumenFile, jg.w_Font, jg.CurFont};
    for (const std::string& name : jg.LGrpName) texts.push_back(name);
    for (const std::string& name : jg.LayName) texts.push_back(name);
    for (const g513::TEntText& text : jg.EntText) {
        texts.push_back(text.st);
        texts.push_back(text.fo);
    }
    for (const g513::TEntDim& dim : jg.EntDim) texts.push_back(dim.txt.st);
    for (const g513::TEntBlk& block : jg.EntBlk) texts.push_back(block.nam);
    return texts;
}

// Writes the texts back as comments and the lines as line commands; the saved response must
// decode to as many lines as were sent, whichever encoding the file asked for.
void CheckWriteBack(g513::TJGdata& jg, const std::vector<std::string>& texts) {
    jg.S_Init();
    for (const std::string& text : texts) jg.S_Comment(text);
    for (const g513::TEntLine& line : jg.EntLine) jg.S_Line(line.x1, line.y1, line.x2, line.y2);
    const std::string path = g513::fuzz::ScratchPath("response.txt");
    Require(jg.SaveTempFile(path), "the response cannot be saved");
    const std::string bytes = g513::fuzz::ReadScratchFile(path);
    const g513::DecodedText decoded = g513::DecodeText(bytes);
    Require((decoded.encoding == g513::TextEncoding::utf8_bom) == jg.MojiCode,
            "the response is not in the encoding of the exchange file");
    std::size_t lines = 0;
    for (const char c : decoded.utf8) lines += c == '\n';
    Require(lines == jg.t_Mem.size() && decoded.utf8.ends_with("\r\n"),
            "the response does not hold one line per command");
    if (jg.MojiCode) {
        std::string expected;
        for (const std::string_view line : jg.t_Mem) {
            expected += line;
            expected += "\r\n";
        }
        Require(decoded.utf8 == expected, "a UTF-8 response differs from its commands");
    }
}

// The file read in pieces, as small as the input's last byte chooses, joins up to the whole
// decoded text.
void CheckPiecewiseDecoding(const std::string& path, std::string_view bytes) {
    const std::size_t piece =
        1 + (bytes.empty() ? 0 : static_cast<unsigned char>(bytes.back()) % 32);
    std::string joined;
    g513::TextEncoding encoding = g513::TextEncoding::ansi;
    Require(g513::ReadTextInPieces(
                path, piece, [&joined](const g513::TextPiece& p) { joined += p.utf8; }, encoding) ==
                g513::platform::ReadResult::ok,
            "the file was not read in pieces");
    const g513::DecodedText whole = g513::DecodeText(bytes);
    Require(joined == whole.utf8 && encoding == whole.encoding,
            "the text read in pieces differs from the whole decoded text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes = g513::fuzz::AsText(data, size);
    const std::string path = g513::fuzz::ScratchPath("JWC_TEMP.TXT");
    g513::fuzz::WriteScratchFile(path, bytes);
    CheckPiecewiseDecoding(path, bytes);
    g513::TJGdata jg;
    Require(jg.OpenTempFile(path) == g513::platform::ReadResult::ok, "the file was not read");
    Require(jg.MojiCode == bytes.starts_with("\xEF\xBB\xBF"), "MojiCode does not follow the mark");
    CheckEntityOrder(jg);
    const std::vector<std::string> texts = TextsOf(jg);
    for (const std::string& text : texts) Require(ValidUtf8(text), "a text is not UTF-8");
    CheckWriteBack(jg, texts);
    return 0;
}
