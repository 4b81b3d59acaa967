// SPDX-License-Identifier: MIT
// Reading the exchange file piece by piece, as OpenTempFile does, gives the very state that
// reading the whole file, decoding it at once and parsing the text gives: for the real drawings
// and for generated ones with every kind of element, in each encoding, large enough to arrive
// in many pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/drawing_encodings.h"
#include "bench/drawing_generator.h"
#include "exchange/jgdata.h"
#include "exchange/state_dump.h"
#include "platform/text_codec.h"
#include "support/files.h"

namespace g513 {
namespace {

constexpr TextEncoding kEncodings[] = {TextEncoding::ansi, TextEncoding::utf8_bom,
                                       TextEncoding::utf16le_bom, TextEncoding::utf16be_bom};

// The plain reading: the whole file, decoded at once, parsed as one text.
std::string StateReadWhole(const std::string& file) {
    TJGdata jg;
    std::string bytes;
    EXPECT_EQ(platform::ReadWholeFile(file, bytes), platform::ReadResult::ok);
    const DecodedText decoded = DecodeText(bytes);
    jg.MojiCode = decoded.encoding == TextEncoding::utf8_bom;
    jg.ParseText(decoded.utf8);
    return testing::DumpState(jg);
}

// Also checks what the reading says of its progress: bytes that grow piece by piece up to the
// file's size.
std::string StateReadInPieces(const std::string& file) {
    TJGdata jg;
    const uint64_t size = std::filesystem::file_size(file);
    uint64_t read = 0;
    bool growing = true;
    EXPECT_EQ(jg.OpenTempFile(file,
                              [&](uint64_t done, uint64_t file_size) {
                                  growing = growing && done > read && file_size == size;
                                  read = done;
                              }),
              platform::ReadResult::ok);
    EXPECT_TRUE(growing);
    EXPECT_EQ(read, size);
    return testing::DumpState(jg);
}

// Writes `text` in each encoding and reads it both ways.
void ExpectSameStateInEveryEncoding(const std::string& text, const std::string& file) {
    for (const TextEncoding encoding : kEncodings) {
        SCOPED_TRACE(bench::EncodingName(encoding));
        testing::WriteBytes(file, bench::EncodeDrawing(text, encoding));
        const std::string whole = StateReadWhole(file);
        EXPECT_TRUE(StateReadInPieces(file) == whole);
    }
}

TEST(PiecewiseReading, RealDrawingsInEveryEncoding) {
    testing::ScratchFolder dir;
    int drawings = 0;
    for (const auto& entry : std::filesystem::directory_iterator(G513_CORPUS_DIR)) {
        if (entry.path().extension() != ".txt") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++drawings;
        const std::string text = DecodeText(testing::ReadBytes(entry.path().string())).utf8;
        ExpectSameStateInEveryEncoding(text, dir.File("JWC_TEMP.TXT"));
    }
    EXPECT_GE(drawings, 29);
}

TEST(PiecewiseReading, GeneratedDrawingsOfManyPiecesInEveryEncoding) {
    testing::ScratchFolder dir;
    bench::DrawingOptions varied;
    varied.seed = 19;
    varied.lines = 12000;
    varied.circles = 2000;
    varied.arcs = 2000;
    varied.curves = 3000;
    varied.texts = 3000;
    varied.points = 1000;
    varied.marks = 1000;
    varied.dimensions = 1000;
    varied.blocks = 1000;
    varied.solids = 3000;
    varied.varied = true;
    varied.degenerate_share = 0.05;
    varied.utf8_mark = true;  // texts and fonts partly in Japanese

    bench::DrawingOptions full;
    full.seed = 20;
    full.lines = 24000;
    full.circles = 3000;
    full.arcs = 3000;
    full.attribute_every = 40;
    full.numbers = bench::DrawingOptions::Numbers::full;

    for (const bench::DrawingOptions& o : {varied, full}) {
        std::string text = bench::GenerateDrawing(o);
        if (o.utf8_mark) text.erase(0, 3);
        ASSERT_GT(text.size(), 2u << 20);  // several pieces
        ExpectSameStateInEveryEncoding(text, dir.File("JWC_TEMP.TXT"));
    }
}

}  // namespace
}  // namespace g513
