// The `gapfill` command: its options and defaults, the dialog's checks, the exit codes with
// nothing written on failure, the response and the picture, and runs over the real drawings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/gapfill_main.h"
#include "exchange/jgdata.h"

namespace g513 {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

const char kTypicalDrawing[] =
    "\xEF\xBB\xBFlg0\r\nly2\r\nlc5\r\nlt1\r\n0 0 10 0\r\n10.5 0 20 0\r\n";
const char kTypicalResponse[] =
    "\xEF\xBB\xBF"
    "bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n10 0 10.5 0\r\n";

class GapfillCommand : public ::testing::Test {
  protected:
    GapfillCommand() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 (std::string("g513_cli_") + info->test_suite_name() + "_" + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / "JWC_TEMP.TXT";
    }
    ~GapfillCommand() override { fs::remove_all(folder); }

    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return RunGapfill(args, out, err);
    }

    fs::path folder, file;
    std::ostringstream out, err;
};

TEST_F(GapfillCommand, TypicalRunWithTheDefaultBoundsWritesOverTheFile) {
    WriteBytes(file, kTypicalDrawing);
    EXPECT_EQ(Run({file.string()}), 0);
    EXPECT_EQ(ReadBytes(file), kTypicalResponse);
    EXPECT_NE(err.str().find("[線分]処理中です（1/2)\n処理データ数：2\n"), std::string::npos);
    EXPECT_NE(out.str().find(file.string()), std::string::npos);
}

TEST_F(GapfillCommand, OutputGoesElsewhereAndLeavesTheFile) {
    WriteBytes(file, kTypicalDrawing);
    const fs::path response = folder / "answer.txt";
    for (const char* algorithm : {"reference", "indexed"}) {
        SCOPED_TRACE(algorithm);
        EXPECT_EQ(Run({"--min", "0.1", "--max", "1", "--algorithm", algorithm, "--output",
                       response.string(), file.string()}),
                  0);
        EXPECT_EQ(ReadBytes(response), kTypicalResponse);
        EXPECT_EQ(ReadBytes(file), kTypicalDrawing);
    }
}

TEST_F(GapfillCommand, QuietShowsNoProgressAndStatsNameEveryFigure) {
    WriteBytes(file, kTypicalDrawing);
    EXPECT_EQ(Run({"--quiet", "--stats", file.string()}), 0);
    EXPECT_EQ(out.str(), "");
    const std::string e = err.str();
    EXPECT_EQ(e.find("処理"), std::string::npos);
    for (const char* line : {"lines: 2\n", "circles: 0\n", "arcs: 0\n", "hits: 2\n",
                             "candidates: 1\n", "written: 1\n"}) {
        EXPECT_NE(e.find(line), std::string::npos) << line;
    }
    for (const char* name : {"read_ms: ", "search_ms: ", "filter_ms: ", "write_ms: "}) {
        EXPECT_NE(e.find(std::string("\n") + name), std::string::npos) << name;
    }
}

TEST_F(GapfillCommand, BoundsAreCheckedAsTheDialogDoes) {
    struct Case {
        const char *min, *max;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"0", "1", 3, "埋める隙間の最小長さを入力して下さい"},
        {"", "1", 3, "埋める隙間の最小長さを入力して下さい"},
        {"abc", "1", 3, "埋める隙間の最小長さを入力して下さい"},
        {"0.00000000009", "1", 3, "埋める隙間の最小長さを入力して下さい"},
        {"0.1", "0", 3, "埋める隙間の最大長さを入力して下さい"},
        {"1", "1", 3, "最大長さが最小長さ以下になっています。再入力して下さい"},
        {"1", "1.0000000001", 3, "最大長さが最小長さ以下になっています。再入力して下さい"},
        {"2", "-1", 3, "最大長さが最小長さ以下になっています。再入力して下さい"},
        {"-0.1", "-1", 0, ""},
        {"0.1", "1.0000000002", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.min) + " / " + c.max);
        WriteBytes(file, kTypicalDrawing);
        EXPECT_EQ(Run({"--min", c.min, "--max", c.max, file.string()}), c.code);
        if (c.code == 0) {
            EXPECT_EQ(ReadBytes(file), kTypicalResponse);
        } else {
            EXPECT_EQ(err.str(), std::string(c.message) + "\n");
            EXPECT_EQ(ReadBytes(file), kTypicalDrawing);
        }
    }
}

TEST_F(GapfillCommand, SelectionWithoutLineOrArcIsRefused) {
    const std::string circles_only =
        "\xEF\xBB\xBF"
        "ci 0 0 5\r\nci 0 0 5 0\r\n";
    WriteBytes(file, circles_only);
    EXPECT_EQ(Run({file.string()}), 3);
    EXPECT_EQ(err.str(), "線分円弧データが選択されていません\n");
    EXPECT_EQ(ReadBytes(file), circles_only);
}

TEST_F(GapfillCommand, UsageErrorsWriteNothing) {
    WriteBytes(file, kTypicalDrawing);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {file.string(), file.string()},
        {"--bogus", file.string()},
        {file.string(), "--min"},
        {"--algorithm", "fast", file.string()},
        {"--output", "", file.string()},
        {"--quiet=yes", file.string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.empty() ? "no arguments" : args[0]);
        EXPECT_EQ(Run(args), 2);
        EXPECT_NE(err.str().find("usage: gapfill"), std::string::npos);
        EXPECT_EQ(ReadBytes(file), kTypicalDrawing);
    }
}

TEST_F(GapfillCommand, OptionsTakeInlineValuesAndDashDashEndsThem) {
    const fs::path odd = folder / "-odd.txt";
    WriteBytes(odd, kTypicalDrawing);
    EXPECT_EQ(Run({"--min=0.1", "--max=1", "--", odd.string()}), 0);
    EXPECT_EQ(ReadBytes(odd), kTypicalResponse);
}

TEST_F(GapfillCommand, UnreadableFileIsNamedWithTheReason) {
    EXPECT_EQ(Run({file.string()}), 4);
    EXPECT_NE(err.str().find(file.string()), std::string::npos);
    EXPECT_NE(err.str().find("no such file"), std::string::npos);
    EXPECT_FALSE(fs::exists(file));

    EXPECT_EQ(Run({folder.string()}), 4);
    EXPECT_NE(err.str().find(folder.string()), std::string::npos);
}

TEST_F(GapfillCommand, UnwritableResponseIsNamedAndNothingIsWritten) {
    WriteBytes(file, kTypicalDrawing);
    const fs::path response = folder / "missing" / "answer.txt";
    const fs::path picture = folder / "picture.svg";
    EXPECT_EQ(Run({"--output", response.string(), "--svg", picture.string(), file.string()}), 4);
    EXPECT_NE(err.str().find(response.string()), std::string::npos);
    EXPECT_FALSE(fs::exists(response));
    EXPECT_FALSE(fs::exists(picture));
    EXPECT_EQ(ReadBytes(file), kTypicalDrawing);
}

TEST_F(GapfillCommand, UnwritablePictureStopsBeforeTheResponse) {
    WriteBytes(file, kTypicalDrawing);
    const fs::path picture = folder / "missing" / "picture.svg";
    EXPECT_EQ(Run({"--svg", picture.string(), file.string()}), 4);
    EXPECT_NE(err.str().find(picture.string()), std::string::npos);
    EXPECT_EQ(ReadBytes(file), kTypicalDrawing);
}

TEST_F(GapfillCommand, PictureShowsTheSelectionAndTheNewSegments) {
    WriteBytes(file,
               "\xEF\xBB\xBF"
               "0 0 10 0\r\n10.5 0 20 0\r\nci 30 0 5\r\nci 0 20 4 0 90 0.5 30\r\n");
    const fs::path picture = folder / "picture.svg";
    EXPECT_EQ(Run({"--svg", picture.string(), file.string()}), 0);
    const std::string svg = ReadBytes(picture);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_NE(svg.find("1 new segments"), std::string::npos);
    EXPECT_NE(svg.find("<circle"), std::string::npos);
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
    EXPECT_NE(svg.find("stroke=\"#e0102a\""), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

// The demo's drawing keeps showing gaps filled at corners, breaks, a door arc, a door leaf and
// the round column, and gaps beyond the longest one left open.
TEST_F(GapfillCommand, SampleFloorPlanFillsItsShortGapsOnly) {
    fs::copy_file(fs::path(G513_EXAMPLES_DIR) / "floor_plan.txt", file);
    EXPECT_EQ(Run({"--quiet", file.string()}), 0);
    EXPECT_EQ(ReadBytes(file),
              "\xEF\xBB\xBF"
              "bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n"
              "119.3 0 120 0.4\r\n85.5 80 85 80\r\n70 80 70 79.4\r\n70 60.4 70 60\r\n"
              "40 21.8 39.9999999999998 21.5\r\n50 8.7 50 9\r\n");
}

// Each response of a real drawing must read back as an exchange file holding exactly the
// segments written, and both search kinds must give the same bytes.
TEST_F(GapfillCommand, EveryRealDrawingGivesAValidResponse) {
    int drawings = 0;
    for (const auto& entry : fs::directory_iterator(G513_CORPUS_DIR)) {
        if (entry.path().filename() == "README.md") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++drawings;
        const fs::path reference = folder / "reference.txt";
        const fs::path indexed = folder / "indexed.txt";
        ASSERT_EQ(Run({"--min", "0.1", "--max", "5", "--quiet", "--stats", "--algorithm",
                       "reference", "--output", reference.string(), entry.path().string()}),
                  0)
            << err.str();
        const std::string stats = err.str();
        ASSERT_EQ(Run({"--min", "0.1", "--max", "5", "--quiet", "--output", indexed.string(),
                       entry.path().string()}),
                  0);
        EXPECT_EQ(ReadBytes(reference), ReadBytes(indexed));

        TJGdata back;
        ASSERT_EQ(back.OpenTempFile(reference.string()), platform::ReadResult::ok);
        EXPECT_TRUE(back.Zusun);
        EXPECT_EQ(back.EntN(), back.EntLineN());  // nothing but line segments
        const size_t at = stats.find("written: ");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(back.EntLineN(), std::stoi(stats.substr(at + 9)));
        for (const TEntLine& l : back.EntLine) {
            const double length = std::hypot(l.x2 - l.x1, l.y2 - l.y1);
            EXPECT_GE(length, 0.1 - 1e-9);
            EXPECT_LE(length, 5 + 1e-9);
        }
    }
    EXPECT_GE(drawings, 29);
}

}  // namespace
}  // namespace g513
