// SPDX-License-Identifier: MIT
// The indexed search against the reference search: whole passes over generated tricky drawings
// and over the real drawings of the corpus, at many bounds, must give the same response bytes,
// the same progress texts and the same candidate list, bit for bit.
//
// G513_DIFF_DRAWINGS=n runs n generated drawings instead of the default (for a larger sweep
// outside the suite).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/tricky_drawing.h"
#include "bench/worst_case_drawing.h"
#include "drawing.h"
#include "gapfill/pass.h"
#include "support/files.h"

namespace g513 {
namespace {

namespace fs = std::filesystem;

using testing::ReadBytes;

// In memory where the system has it: every pass saves its response, with a sync.
class Scratch : public testing::ScratchFolder {
  public:
    Scratch() : ScratchFolder(Place::memory) {}
};

struct Outcome {
    std::string bytes;
    std::vector<HandOverStatus> statuses;
    CandidateList sl;
    PassReport report;
};

Outcome RunPass(const TJGdata& drawing, double ll1, double ll2, SearchAlgorithm algorithm,
                const fs::path& file) {
    TJGdata JG = drawing;
    JG.S_Init();
    Outcome o;
    o.report = RunGapFillPass(
        JG, {ll1, ll2}, o.sl, file.string(),
        [&o](const HandOverStatus& s) { o.statuses.push_back(s); }, algorithm);
    o.bytes = ReadBytes(file);
    return o;
}

bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool SameCandidates(const CandidateList& a, const CandidateList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!SameBits(a[i].x1, b[i].x1) || !SameBits(a[i].y1, b[i].y1) ||
            !SameBits(a[i].x2, b[i].x2) || !SameBits(a[i].y2, b[i].y2)) {
            return false;
        }
    }
    return true;
}

// Empty when both searches agree; otherwise what differs.
std::string Difference(const TJGdata& drawing, double ll1, double ll2, const Scratch& scratch) {
    const Outcome ref =
        RunPass(drawing, ll1, ll2, SearchAlgorithm::reference, scratch.File("reference.txt"));
    const Outcome idx =
        RunPass(drawing, ll1, ll2, SearchAlgorithm::indexed, scratch.File("indexed.txt"));
    std::ostringstream why;
    if (!ref.report.saved || !idx.report.saved) why << "not saved; ";
    if (ref.bytes != idx.bytes) why << "response bytes differ; ";
    if (ref.statuses != idx.statuses) why << "progress counts differ; ";
    if (!SameCandidates(ref.sl, idx.sl)) {
        why << "candidate lists differ (" << ref.sl.size() << " vs " << idx.sl.size() << "); ";
    }
    if (ref.report.hits != idx.report.hits || ref.report.written != idx.report.written) {
        why << "counts differ; ";
    }
    return why.str();
}

std::string Describe(double ll1, double ll2) {
    std::ostringstream s;
    s.precision(17);
    s << "bounds " << ll1 << " .. " << ll2;
    return s.str();
}

int GeneratedDrawingCount() {
    if (const char* n = std::getenv("G513_DIFF_DRAWINGS")) return std::atoi(n);
    return 600;
}

TEST(Differential, GeneratedTrickyDrawingsGiveTheSameBytes) {
    const Scratch scratch;
    const int drawings = GeneratedDrawingCount();
    int compared = 0, failures = 0;
    for (int seed = 0; seed < drawings && failures < 5; ++seed) {
        TJGdata drawing;
        bench::FillTrickyDrawing(drawing, seed);
        for (const auto& [ll1, ll2] : bench::TrickyBounds(drawing, seed)) {
            const std::string why = Difference(drawing, ll1, ll2, scratch);
            ++compared;
            if (!why.empty()) {
                ++failures;
                ADD_FAILURE() << "seed " << seed << ", " << Describe(ll1, ll2) << ": " << why;
            }
        }
    }
    std::cout << "compared " << compared << " passes over " << drawings << " drawings\n";
}

TEST(Differential, CorpusDrawingsGiveTheSameBytes) {
    const Scratch scratch;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(G513_CORPUS_DIR)) {
        if (entry.path().extension() != ".txt" || entry.path().filename() == "README.md") continue;
        TJGdata drawing;
        ASSERT_EQ(drawing.OpenTempFile(entry.path().string()), platform::ReadResult::ok);
        ++files;
        std::vector<std::pair<double, double>> bounds = {{1e-6, 1}, {0.1, 5},     {1e-10, 1e9},
                                                         {2, 3},    {1e-6, 0.01}, {4.5, 20}};
        for (const auto& b : bench::TrickyBounds(drawing, files)) bounds.push_back(b);
        for (const auto& [ll1, ll2] : bounds) {
            EXPECT_EQ(Difference(drawing, ll1, ll2, scratch), "")
                << entry.path().filename() << ", " << Describe(ll1, ll2);
        }
    }
    EXPECT_GT(files, 0);
}

// Values the index cannot bound: infinite and NaN coordinates, huge radii and flatness, negative
// radii. The searches fall back to the literal order there and must still agree.
TEST(Differential, DrawingsWithUnboundableValuesGiveTheSameBytes) {
    const Scratch scratch;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double odd[] = {inf, -inf, nan, 1e200, -1e31, 1e-300, -2};
    for (int seed = 0; seed < 84; ++seed) {
        TJGdata drawing;
        bench::FillTrickyDrawing(drawing, 7000 + seed);
        // Every other drawing lines alone, whose search reads no line table for indexed ends.
        if (seed % 2 == 1) {
            drawing.EntCirc.clear();
            drawing.EntArc.clear();
        }
        const double v = odd[seed % std::size(odd)];
        const int which = seed / std::size(odd) % 6;
        if (which == 0 && !drawing.EntLine.empty()) drawing.EntLine[0].x2 = v;
        if (which == 1 && !drawing.EntCirc.empty()) drawing.EntCirc.back().cr = v;
        if (which == 2 && !drawing.EntArc.empty()) drawing.EntArc[0].he = v;
        if (which == 3 && !drawing.EntArc.empty()) drawing.EntArc.back().cy = v;
        if (which == 4 && !drawing.EntArc.empty()) drawing.EntArc[0].ka = v;
        if (which == 5 && !drawing.EntLine.empty()) drawing.EntLine.back().y1 = v;
        for (const auto& [ll1, ll2] : bench::TrickyBounds(drawing, seed)) {
            EXPECT_EQ(Difference(drawing, ll1, ll2, scratch), "")
                << "seed " << seed << ", value " << v << ", " << Describe(ll1, ll2);
        }
    }
}

// Shapes that defeat a fixed search radius: many ends in one spot with a shortest gap that
// excludes them, a longest gap far beyond the drawing, huge coordinates with small gaps.
TEST(Differential, CrowdedAndFarApartDrawingsGiveTheSameBytes) {
    const Scratch scratch;
    TJGdata star;
    for (int i = 0; i < 400; ++i) {
        const double a = i * 0.9 * DegToRad;
        testing::AddLine(star, 5, 5, 5 + std::cos(a) * (1 + i % 7), 5 + std::sin(a) * (1 + i % 7));
    }
    testing::AddCircle(star, 5, 5, 3);
    testing::AddArc(star, 5, 5, 2, 10, 100, 0.5, 30);
    for (const auto& [ll1, ll2] :
         std::vector<std::pair<double, double>>{{1e-6, 1}, {1e-6, 1e9}, {2.5, 3}, {7, 1e9}}) {
        EXPECT_EQ(Difference(star, ll1, ll2, scratch), "") << "star, " << Describe(ll1, ll2);
    }
    TJGdata far;
    for (int i = 0; i < 300; ++i) {
        const double x = 1e8 + (i % 20) * 0.75, y = -1e8 + (i / 20) * 0.5;
        testing::AddLine(far, x, y, x + 0.5, y + 0.125 * (i % 3));
    }
    testing::AddCircle(far, 1e8 + 5, -1e8 + 3, 1.25);
    for (const auto& [ll1, ll2] :
         std::vector<std::pair<double, double>>{{1e-6, 0.3}, {1e-10, 1e12}, {0.2, 0.25}}) {
        EXPECT_EQ(Difference(far, ll1, ll2, scratch), "") << "far, " << Describe(ll1, ll2);
    }
    // Lines from among many circles out to 1e12: their ends carry margins larger than the
    // circles' grid allows for, and are searched over every circle another way.
    TJGdata reaching;
    for (int i = 0; i < 90; ++i) {
        testing::AddCircle(reaching, (i % 10) * 3.0, (i / 10) * 3.0, 0.5 + (i % 4) * 0.25);
    }
    for (int i = 0; i < 60; ++i) {
        const double x = (i % 10) * 3.0 + 1.1, y = (i / 10) * 3.0 + 0.4;
        const double far_out = i % 3 == 0 ? 1e12 : x + 0.75;
        testing::AddLine(reaching, x, y, far_out, i % 3 == 0 ? 1e12 : y + 0.5);
    }
    for (const auto& [ll1, ll2] :
         std::vector<std::pair<double, double>>{{1e-6, 1}, {0.1, 0.6}, {1e-6, 5}}) {
        EXPECT_EQ(Difference(reaching, ll1, ll2, scratch), "")
            << "reaching, " << Describe(ll1, ll2);
    }
}

// Sizes that keep the literal search quick, yet crowd the indexes as the large shapes do: hubs
// and stacks beyond what a grid cell takes and, in the plain drawings, hundreds of rings about
// one centre. Arcs crossing flattened rings cost the literal search hundreds of evaluations
// each, so those stay smaller.
int32_t ComparedSize(bench::WorstShape shape, uint32_t variant) {
    switch (shape) {
        case bench::WorstShape::arcs_in_rings:
            return variant == 0 ? 400 : 120;
        case bench::WorstShape::rings:
        case bench::WorstShape::close_rings:
            return variant == 0 ? 600 : 240;
        default:
            return 240;
    }
}

// The shapes on which every end sees many targets at one distance (stars and hubs of equal
// spokes, to lattice points at exactly one length in the varied drawings; stacks of identical
// lines; copies of one circle; circles and arcs about one centre; wheels of rings and spokes),
// with elements drawn twice or excluded in the varied drawings, at their own bounds, at bounds
// on their distances and at others.
TEST(Differential, WorstCaseShapesGiveTheSameBytes) {
    const Scratch scratch;
    const double spoke = 1105.0 / 2048;  // the lattice spokes' length
    for (const bench::WorstCase& c : bench::WorstCases()) {
        for (uint32_t variant = 0; variant < 3; ++variant) {
            TJGdata drawing;
            bench::FillWorstCase(drawing, c.shape, ComparedSize(c.shape, variant), variant);
            std::vector<std::pair<double, double>> bounds = {
                {c.ll1, c.ll2}, {1e-6, 1}, {0.5, 0.5}, {spoke, 2}, {0.1, spoke}, {1e-10, 1e3}};
            for (const auto& b : bench::TrickyBounds(drawing, variant)) bounds.push_back(b);
            for (const auto& [ll1, ll2] : bounds) {
                EXPECT_EQ(Difference(drawing, ll1, ll2, scratch), "")
                    << c.name << ", variant " << variant << ", " << Describe(ll1, ll2);
            }
        }
    }
}

}  // namespace
}  // namespace g513
