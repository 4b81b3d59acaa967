// SPDX-License-Identifier: MIT
// The progress line of long `gapfill` runs: its bytes on a terminal for a given clock and meter
// (when it appears, how often it is redrawn, how it is wiped), and a whole run with and
// without a terminal.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/gapfill_main.h"
#include "geometry/plane.h"
#include "support/files.h"

namespace g513 {
namespace {

namespace fs = std::filesystem;

TEST(ProgressLine, NamesThePhaseItsShareAndTheTime) {
    EXPECT_EQ(ProgressLine::Text(3.14, {WorkPhase::searching, 42, 100}),
              "gapfill: searching 42%, 3.1 s");
    EXPECT_EQ(ProgressLine::Text(0.5, {WorkPhase::indexing, 2, 3}), "gapfill: indexing 66%, 0.5 s");
    EXPECT_EQ(ProgressLine::Text(12, {WorkPhase::checking, 7, 5}),
              "gapfill: checking ends 100%, 12.0 s");
    // A phase that cannot tell its total shows none.
    EXPECT_EQ(ProgressLine::Text(1.2, {WorkPhase::reading, 0, 0}), "gapfill: reading, 1.2 s");
    EXPECT_EQ(ProgressLine::Text(2, {WorkPhase::filtering, 0, 0}), "gapfill: filtering, 2.0 s");
    EXPECT_EQ(ProgressLine::Text(2, {WorkPhase::writing, 0, 10}), "gapfill: writing 0%, 2.0 s");
    EXPECT_EQ(ProgressLine::Text(1, {WorkPhase::responding, 1, 4}),
              "gapfill: listing segments 25%, 1.0 s");
    EXPECT_EQ(ProgressLine::Text(1, {WorkPhase::drawing, 3, 4}),
              "gapfill: drawing the picture 75%, 1.0 s");
}

TEST(ProgressLine, AppearsLateRedrawsSeldomAndIsWipedAtTheEnd) {
    std::ostringstream out;
    ProgressLine line(out, {0.5, 0.1});
    line.Update(0.0, {WorkPhase::reading, 0, 0});
    line.Update(0.45, {WorkPhase::searching, 10, 100});
    EXPECT_EQ(out.str(), "");  // a run that ends within half a second shows nothing
    line.Update(0.5, {WorkPhase::searching, 42, 100});
    line.Update(0.55, {WorkPhase::searching, 50, 100});  // too soon after the last
    line.Update(0.7, {WorkPhase::filtering, 0, 0});      // shorter: blanks over the rest
    line.Update(0.9, {WorkPhase::writing, 1, 2});
    line.Clear();
    const std::string expected =
        "\rgapfill: searching 42%, 0.5 s"
        "\rgapfill: filtering, 0.7 s    "
        "\rgapfill: writing 50%, 0.9 s"
        "\r" +
        std::string(27, ' ') + "\r";
    EXPECT_EQ(out.str(), expected);
    // Wiped once: nothing is left to wipe.
    line.Clear();
    EXPECT_EQ(out.str(), expected);
}

TEST(ProgressLine, NothingShownLeavesNothingToWipe) {
    std::ostringstream out;
    ProgressLine line(out, {0.5, 0.1});
    line.Update(0.2, {WorkPhase::searching, 1, 2});
    line.Clear();
    EXPECT_EQ(out.str(), "");
}

class ProgressOfARun : public ::testing::Test {
  protected:
    // A folder of this run's own, as two test runs at once must not share one.
    ProgressOfARun() : folder(scratch.path()), file((folder / "JWC_TEMP.TXT").string()) {}

    std::string Run(std::vector<std::string> args, bool terminal) {
        std::ofstream(file, std::ios::binary) << "0 0 10 0\r\n10.5 0 20 0\r\n";
        args.push_back(file);
        std::ostringstream out, err;
        // Drawn from the very start, so that a run of milliseconds shows its line.
        EXPECT_EQ(RunGapfill(args, out, err, {terminal, {0, 0.1}}), 0);
        return err.str();
    }

    testing::ScratchFolder scratch;
    fs::path folder;
    std::string file;
};

TEST_F(ProgressOfARun, OnATerminalTheLineIsWipedBeforeTheClosingLine) {
    const std::string err = Run({"--max", "1"}, true);
    const std::string closing = "gapfill: 1 gap segment written over " + file + "\n";
    ASSERT_GT(err.size(), closing.size());
    EXPECT_EQ(err.rfind("\rgapfill: ", 0), 0u) << err;
    EXPECT_EQ(err.substr(err.size() - closing.size()), closing);
    // Just before the closing line: a carriage return, blanks over the last drawing, another
    // carriage return.
    const std::string wipe = err.substr(0, err.size() - closing.size());
    const size_t last_drawing = wipe.rfind('\r', wipe.size() - 2);
    const std::string blanks = wipe.substr(last_drawing + 1, wipe.size() - last_drawing - 2);
    EXPECT_EQ(wipe.back(), '\r');
    EXPECT_EQ(blanks, std::string(blanks.size(), ' '));
    EXPECT_GT(blanks.size(), 0u);
}

// Every drawing of the line, as fast as it can be redrawn, names the phases in the order they
// happen: the picture after the check of the ends, the writing last.
TEST_F(ProgressOfARun, PhasesAppearInTheOrderTheyHappen) {
    std::string drawing;
    for (int i = 0; i < 20000; ++i) {
        const std::string x = std::to_string(i % 200 * 3), y = std::to_string(i / 200 * 3);
        drawing += x + " " + y + " " + x + ".5 " + y + "\r\n";
    }
    std::ofstream(file, std::ios::binary) << drawing;
    std::ostringstream out, err;
    ASSERT_EQ(RunGapfill({"--svg", (folder / "p.svg").string(), "--max", "3", file}, out, err,
                         {true, {0, 0}}),
              0);
    const std::vector<std::string> order = {
        "reading",          "indexing",      "searching",           "filtering",
        "listing segments", "checking ends", "drawing the picture", "writing"};
    size_t reached = 0;
    std::istringstream drawings(err.str());
    for (std::string text; std::getline(drawings, text, '\r');) {
        const std::string drawn = text.substr(0, text.find_last_not_of(' ') + 1);
        if (!drawn.starts_with("gapfill: ") || !drawn.ends_with(" s")) continue;
        const std::string name = text.substr(9, text.find_first_of("0123456789,") - 9);
        const std::string phase = name.substr(0, name.find_last_not_of(' ') + 1);
        const auto at = std::find(order.begin(), order.end(), phase);
        ASSERT_NE(at, order.end()) << text;
        EXPECT_GE(static_cast<size_t>(at - order.begin()), reached) << text;
        reached = std::max(reached, static_cast<size_t>(at - order.begin()));
    }
}

TEST_F(ProgressOfARun, NotOnATerminalNorWithQuiet) {
    EXPECT_EQ(Run({"--stats"}, false).find('\r'), std::string::npos);
    EXPECT_EQ(Run({"--quiet"}, true), "");
    EXPECT_EQ(Run({"--quiet", "--stats"}, true).find('\r'), std::string::npos);
}

}  // namespace
}  // namespace g513
