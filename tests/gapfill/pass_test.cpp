// SPDX-License-Identifier: MIT
// The pass: the header commands, the progress counts and the total, the containment filter,
// the line commands in list order and the save of the response.
#include "gapfill/pass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing.h"
#include "support/files.h"

namespace g513 {
namespace {

using testing::AddArc;
using testing::AddLine;

namespace fs = std::filesystem;

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;
using Stage = HandOverStatus::Stage;

// Fixture run once per search algorithm. GoogleTest builds a new one for each test and parameter,
// so the drawing, the candidate lists and the statuses start empty, but they carry over between
// two Build calls within one test.
class Pass : public ::testing::TestWithParam<SearchAlgorithm> {
  protected:
    // Runs the pass on JG as read (S_Init done here) without saving; returns the response lines.
    std::vector<std::string> Build(double ll1, double ll2) {
        JG.S_Init();
        // The bounds are the shortest and the longest gap, in that order. The callback appends, so
        // the order of the statuses is kept for comparison.
        report = BuildGapFillResponse(
            JG, {ll1, ll2}, sl, [this](const HandOverStatus& s) { statuses.push_back(s); },
            GetParam(), &written);
        return JG.t_Mem.lines();
    }
    TJGdata JG;
    CandidateList sl, written;
    std::vector<HandOverStatus> statuses;
    PassReport report;
};

TEST_P(Pass, TypicalRunAnswersTheHostInUtf8WithMark) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "JWC_TEMP.TXT";
    // The two lines lie on one axis with 0.5 between them, inside the bounds 0.1 to 1, so the gap
    // runs from (10, 0) to (10.5, 0).
    WriteBytes(file, "\xEF\xBB\xBFhq\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n0 0 10 0\r\n10.5 0 20 0\r\n");
    ASSERT_EQ(JG.OpenTempFile(file.string()), platform::ReadResult::ok);
    JG.S_Init();
    // The pass saves to the path the drawing was read from, so the response replaces the input.
    const PassReport r = RunGapFillPass(
        JG, {0.1, 1}, sl, file.string(), [this](const HandOverStatus& s) { statuses.push_back(s); },
        GetParam());
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(ReadBytes(file),
              "\xEF\xBB\xBF"
              "bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n10 0 10.5 0\r\n");
    EXPECT_EQ(statuses, (std::vector<HandOverStatus>{{Stage::lines, 1, 2}, {Stage::done, 2, 0}}));
    EXPECT_EQ(r.lines, 2);
    // Hits count elements that found a gap, not segments: both lines find the same gap from their
    // own side, which gives two hits but one candidate.
    EXPECT_EQ(r.hits, 2);
    EXPECT_EQ(r.candidates, 1);
    EXPECT_EQ(r.written, 1);
}

TEST_P(Pass, HeaderFollowsTheDrawingsFirstAttributesAndWidthOnlyWhenRead) {
    // Group 10 comes out as the single digit A. The width is set but WidF is not, so no lw line is
    // expected.
    JG.CurLGrp = 10;
    JG.CurLay = 3;
    JG.CurCol = 2;
    JG.CurLtp = 4;
    JG.CurWid = 5;
    AddLine(JG, 0, 0, 1, 0);
    EXPECT_EQ(Build(0.1, 1), (std::vector<std::string>{"bz", "lgA", "ly3", "lc2", "lt4"}));

    // The candidates live outside the drawing, so a fresh drawing alone would leave the first
    // run's list in place.
    JG = TJGdata{};
    sl.clear();
    JG.CurWid = 5;
    JG.WidF = true;
    AddLine(JG, 0, 0, 1, 0);
    EXPECT_EQ(Build(0.1, 1), (std::vector<std::string>{"bz", "lg0", "ly0", "lc1", "lt1", "lw5"}));
}

TEST_P(Pass, ProgressIsShownAtThe1st51stAnd101stHit) {
    for (int i = 0; i < 120; ++i) AddLine(JG, 2 * i, 0, 2 * i + 1.5, 0);  // 0.5 gaps between
    for (int i = 0; i < 55; ++i) AddArc(JG, 3 * i, 100, 1, 0, 180);       // 1 apart end to end
    Build(0.1, 1.5);
    // The count starts again at 1 for the arcs, each stage with its own total, while the closing
    // status carries the sum, 120 + 55 = 175. An inner line has a gap at both ends and still
    // counts once.
    EXPECT_EQ(statuses, (std::vector<HandOverStatus>{{Stage::lines, 1, 120},
                                                     {Stage::lines, 51, 120},
                                                     {Stage::lines, 101, 120},
                                                     {Stage::arcs, 1, 55},
                                                     {Stage::arcs, 51, 55},
                                                     {Stage::done, 175, 0}}));
    EXPECT_EQ(report.hits, 175);
}

TEST_P(Pass, SegmentsComeOutInTheOrderFoundLinesBeforeArcs) {
    AddArc(JG, 0, 50, 1, 0, 180);  // its start (1, 50) is found from the first line already
    AddArc(JG, 0, 80, 1, 0, 90);   // its start (1, 80) finds a line start no line end chose
    AddLine(JG, 1, 49.5, 1, 40);
    AddLine(JG, 30.5, 0, 40, 0);
    AddLine(JG, 20, 0, 30, 0);
    AddLine(JG, 1.5, 80, 10, 80);
    AddLine(JG, 1.5, 80.2, 1.5, 90);
    const std::vector<std::string> lines = Build(0.1, 1);
    // The third line finds the gap 30 to 30.5 again from its other side, the fifth repeats the
    // fourth's, and the first arc repeats the first line's. Seven hits less these three repeats
    // leave four candidates. The fourth line prefers (1.5, 80.2) at 0.2 to the arc's start at 0.5,
    // so only the second arc adds that last segment.
    EXPECT_EQ(lines, (std::vector<std::string>{"bz", "lg0", "ly0", "lc1", "lt1", "1 49.5 1 50",
                                               "30.5 0 30 0", "1.5 80 1.5 80.2", "1 80 1.5 80"}));
    EXPECT_EQ(report.lines, 5);
    EXPECT_EQ(report.arcs, 2);
    EXPECT_EQ(report.hits, 7);
    EXPECT_EQ(report.candidates, 4);
    EXPECT_EQ(report.written, 4);
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[3].x1, 1);
    EXPECT_EQ(written[3].y1, 80);
}

TEST_P(Pass, NoCandidateStillAnswersWithTheHeader) {
    // The nearest ends are 40 apart, far beyond the longest gap of 1.
    AddLine(JG, 0, 0, 10, 0);
    AddLine(JG, 50, 0, 60, 0);
    EXPECT_EQ(Build(0.1, 1), (std::vector<std::string>{"bz", "lg0", "ly0", "lc1", "lt1"}));
    // Without a hit there is no progress status, but the closing one still comes.
    EXPECT_EQ(statuses, (std::vector<HandOverStatus>{{Stage::done, 0, 0}}));
}

TEST_P(Pass, ContainmentFilterDropsEveryCandidateThatHoldsAnother) {
    struct Case {
        const char* name;
        CandidateList candidates;
        // Parallel to candidates: true where the candidate at that index stays.
        std::vector<bool> kept;
    };
    // A candidate is dropped when both ends of another lie on it, in either direction, with a
    // tolerance of 1e-10. Hence 0 to 6 and 4 to 10 both stay, having only one end each on the
    // other, and an end 2e-10 off the line is enough to keep the outer one.
    const Case cases[] = {
        {"one within the other", {{0, 0, 10, 0}, {0, 0, 4, 0}}, {false, true}},
        {"nested three: the dropped middle still drops the outer",
         {{0, 0, 10, 0}, {2, 0, 8, 0}, {4, 0, 6, 0}},
         {false, false, true}},
        {"overlapping", {{0, 0, 6, 0}, {4, 0, 10, 0}}, {true, true}},
        {"apart", {{0, 0, 10, 0}, {5, 1, 5, 2}}, {true, true}},
        {"reversed inner, ends within 1e-10",
         {{0, 0, 10, 0}, {10 + 0.5e-10, 0, 3, 0.5e-10}},
         {false, true}},
        {"end just off", {{0, 0, 10, 0}, {3, 0, 5, 2e-10}}, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UncontainedCandidates(GetParam(), c.candidates), c.kept);
    }
}

TEST_P(Pass, FailedSaveReportsWhyAndLeavesNoFile) {
    ScratchFolder folder;
    AddLine(JG, 0, 0, 10, 0);
    JG.S_Init();
    // The folder "missing" is not created, so the file cannot be opened for writing.
    const fs::path target = folder.path() / "missing" / "JWC_TEMP.TXT";
    const PassReport r = RunGapFillPass(JG, {0.1, 1}, sl, target.string(), {}, GetParam());
    EXPECT_FALSE(r.saved);
    EXPECT_FALSE(r.save_error.empty());
    EXPECT_FALSE(fs::exists(target));
}

// Both searches must meet the same expectations, down to the order and direction of the segments.
INSTANTIATE_TEST_SUITE_P(Searches, Pass,
                         ::testing::Values(SearchAlgorithm::reference, SearchAlgorithm::indexed));

}  // namespace
}  // namespace g513
