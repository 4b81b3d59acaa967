// SPDX-License-Identifier: MIT
// Whole runs of the program as the host starts it: g513 copied into a folder beside an exchange
// file, answers piped on its standard input, the folder's files checked byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog_texts.h"
#include "app_test_support.h"

namespace g513::app {
namespace {

using testing::kBom;
using testing::kCirclesOnly;
using testing::kTwoLinesResponse;
using testing::kTwoLinesWithGap;
using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// Each test gets its own folder with its own copy of the program, because the program looks for
// its files beside itself.
struct ProgramRun : ::testing::Test {
    ScratchFolder folder;
    // Replaced by every Run, so they hold the output of the latest one only.
    std::string out, err;

    void SetUp() override {
        // Fatal, so that neither the copy nor the test body goes ahead without a folder.
        ASSERT_FALSE(folder.path().empty());
        std::filesystem::copy_file(G513_PROGRAM, folder.File("g513"));
    }
    std::string ExchangeFile() const { return folder.File("JWC_TEMP.TXT"); }
    std::string SettingsFile() const { return folder.File("g513.dat"); }

    // Starts the program from another folder, as the host does, with `answers` on its input;
    // returns its exit code.
    int Run(const std::string& answers) {
        // Answers come from a file, so a run that asks more questions than there are answers meets
        // the end of input instead of waiting. Starting in the root folder shows that the files
        // are found through the program's path, not the working folder; the quotes let that path
        // contain blanks.
        WriteBytes(folder.File("answers"), answers);
        const std::string command = "cd / && '" + folder.File("g513") + "' <'" +
                                    folder.File("answers") + "' >'" + folder.File("out") + "' 2>'" +
                                    folder.File("err") + "'";
        const int status = std::system(command.c_str());
        out = ReadBytes(folder.File("out"));
        err = ReadBytes(folder.File("err"));
        // system() returns a wait status, from which the exit code must be extracted. The -1 for
        // an abnormal end matches none of the codes expected here.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Settings(const std::string& lines) { return std::string(kBom) + lines; }
};

TEST_F(ProgramRun, ConfirmedBoundsFillTheGapAndAreRemembered) {
    WriteBytes(ExchangeFile(), kTwoLinesWithGap);
    EXPECT_EQ(Run("0.1\n1\n"), 0);
    EXPECT_EQ(ReadBytes(ExchangeFile()), kTwoLinesResponse);
    EXPECT_EQ(ReadBytes(SettingsFile()), Settings("50\r\n50\r\n0.1\r\n1\r\n"));
    EXPECT_NE(err.find("処理データ数：2\n"), std::string::npos) << err;

    // The first run replaced the selection with its response, so it is written anew. The second
    // run gets no answers: it shows the remembered 0.1 and then cancels, leaving this file alone.
    WriteBytes(ExchangeFile(), kTwoLinesWithGap);
    Run("");
    EXPECT_NE(out.find("[0.100000000]"), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(ExchangeFile()), kTwoLinesWithGap);
}

TEST_F(ProgramRun, EmptyAnswersRunWithTheDefaults) {
    WriteBytes(ExchangeFile(), kTwoLinesWithGap);
    // Two empty lines accept both shown texts, which is a confirmation, whereas no input at all
    // would cancel. The minimum is shown as 0.000001000 but saved as 1E-6.
    Run("\n\n");
    EXPECT_NE(out.find("[0.000001000]"), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(ExchangeFile()), kTwoLinesResponse);
    EXPECT_EQ(ReadBytes(SettingsFile()), Settings("50\r\n50\r\n1E-6\r\n1\r\n"));
}

TEST_F(ProgramRun, NegativeMinimumCountsByItsAbsoluteValue) {
    WriteBytes(ExchangeFile(), kTwoLinesWithGap);
    Run("-0.5\n2\n");
    EXPECT_EQ(ReadBytes(ExchangeFile()), kTwoLinesResponse);
    EXPECT_EQ(ReadBytes(SettingsFile()), Settings("50\r\n50\r\n0.5\r\n2\r\n"));
}

TEST_F(ProgramRun, MinimumThatIsNoLengthIsAskedForAgain) {
    // Three blanks are not an empty answer: they replace the shown text and then fail as a length.
    for (const char* minimum : {"0", "abc", "   "}) {
        WriteBytes(ExchangeFile(), kTwoLinesWithGap);
        // The refused minimum moves the focus back to the first box, so both bounds are asked
        // again and 0.1 and 1 complete the run.
        Run(std::string(minimum) + "\n1\n0.1\n1\n");
        // Position 0 means the message opens the error stream, with nothing printed ahead of it.
        EXPECT_EQ(err.find(std::string(kAppTitle) + ": " + std::string(kMsgNoMinLength) + "\n"), 0u)
            << minimum << ": " << err;
        EXPECT_EQ(ReadBytes(ExchangeFile()), kTwoLinesResponse) << minimum;
    }
}

TEST_F(ProgramRun, EqualBoundsAskForTheMaximumAgain) {
    WriteBytes(ExchangeFile(), kTwoLinesWithGap);
    // The refusal asks for the maximum again, but the input is used up, so the run ends as
    // cancelled. The equal bounds are saved all the same.
    Run("1\n1\n");
    EXPECT_NE(err.find(std::string(kMsgMaxNotAboveMin)), std::string::npos) << err;
    EXPECT_EQ(ReadBytes(ExchangeFile()), kTwoLinesWithGap);
    EXPECT_EQ(ReadBytes(SettingsFile()), Settings("50\r\n50\r\n1\r\n1\r\n"));
}

TEST_F(ProgramRun, ZeroMinimumThenCancelIsRememberedAndShownNextTime) {
    WriteBytes(ExchangeFile(), kTwoLinesWithGap);
    // 0 and 1 are read and refused; the Escape line then answers the repeated minimum question and
    // cancels.
    Run("0\n1\n\x1b\n");
    EXPECT_EQ(ReadBytes(ExchangeFile()), kTwoLinesWithGap);
    EXPECT_EQ(ReadBytes(SettingsFile()), Settings("50\r\n50\r\n0\r\n1\r\n"));
    Run("");
    EXPECT_NE(out.find(std::string(kLabelMinLength) + "[0.000000000]"), std::string::npos) << out;
}

TEST_F(ProgramRun, CirclesOnlyLeaveTheExchangeFileAsItWas) {
    WriteBytes(ExchangeFile(), kCirclesOnly);
    Run("0.1\n1\n");
    EXPECT_NE(err.find(std::string(kMsgNoSelection)), std::string::npos) << err;
    EXPECT_EQ(ReadBytes(ExchangeFile()), kCirclesOnly);
    // The bounds are remembered although there was nothing to fill.
    EXPECT_EQ(ReadBytes(SettingsFile()), Settings("50\r\n50\r\n0.1\r\n1\r\n"));
}

TEST_F(ProgramRun, MissingExchangeFileIsNotCreated) {
    Run("0.1\n1\n");
    EXPECT_NE(err.find(std::string(kMsgNoSelection)), std::string::npos) << err;
    EXPECT_FALSE(testing::Exists(ExchangeFile()));
}

// The terminal's last line and the exit code for each way a run can end.
TEST_F(ProgramRun, EndsWithALineAndAnExitCodeThatSayWhatHappened) {
    const std::string path = ExchangeFile();
    struct Case {
        const char* name;
        std::optional<std::string> exchange;  // none: no exchange file
        std::string answers;
        int code;
        std::string last_line;
    };
    // Cancelling takes precedence over a missing file: the last case ends with 1, while the same
    // folder with confirmed bounds ends with 4. With circles only, the dialog's own message is the
    // last line and no closing line follows.
    const std::vector<Case> cases = {
        {"written", kTwoLinesWithGap, "0.1\n1\n", 0, "1 gap segment written to " + path},
        {"cancelled", kTwoLinesWithGap, "\x1b\n", 1, "cancelled; " + path + " left as it was"},
        {"end of input", kTwoLinesWithGap, "0.1\n", 1, "cancelled; " + path + " left as it was"},
        {"circles only", kCirclesOnly, "0.1\n1\n", 3,
         std::string(kAppTitle) + ": " + std::string(kMsgNoSelection)},
        {"missing", std::nullopt, "0.1\n1\n", 4,
         "nothing written; cannot read " + path + ": no such file"},
        {"missing, cancelled", std::nullopt, "\x1b\n", 1, "cancelled; " + path + " left as it was"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder, so the previous exchange file must go first; removing a file
        // that is not there is no error.
        std::filesystem::remove(path);
        if (c.exchange) WriteBytes(path, *c.exchange);
        EXPECT_EQ(Run(c.answers), c.code);
        // The leading line break makes the match cover a whole line; the second form is for output
        // that consists of that line alone.
        EXPECT_TRUE(err.ends_with("\n" + c.last_line + "\n") || err == c.last_line + "\n") << err;
        // Whatever the reason for a nonzero code, an existing exchange file must keep its bytes.
        if (c.code != 0 && c.exchange) {
            EXPECT_EQ(ReadBytes(path), *c.exchange);
        }
    }
}

// Said before the first question: the user need not type bounds to learn that there is nothing
// to work on.
TEST_F(ProgramRun, MissingExchangeFileIsNamedBeforeAnyBoundIsAsked) {
    WriteBytes(folder.File("answers"), "\x1b\n");
    // Run splits the two streams, which would lose their relative order; here both go into one
    // file, so the notice can be seen to precede the caption and the first question. The 2>&1 must
    // follow the redirection of standard output to end up in the same file.
    const std::string command = "cd / && '" + folder.File("g513") + "' <'" +
                                folder.File("answers") + "' >'" + folder.File("both") + "' 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    const std::string both = ReadBytes(folder.File("both"));
    EXPECT_EQ(both.rfind("cannot read " + ExchangeFile() + ": no such file\n", 0), 0u) << both;

    // A folder in the file's place gets its own wording instead of being reported as missing.
    std::filesystem::create_directory(ExchangeFile());
    Run("\x1b\n");
    EXPECT_EQ(err.rfind("cannot read " + ExchangeFile() + ": it is a folder\n", 0), 0u) << err;
}

TEST_F(ProgramRun, PositionFromTheSettingsIsWrittenBackUnchanged) {
    WriteBytes(ExchangeFile(), kTwoLinesWithGap);
    WriteBytes(SettingsFile(), "200\r\n300\r\n");
    Run("");
    EXPECT_NE(out.find("[0.000001000]"), std::string::npos) << out;
    // The file held two lines; even a cancelled run writes four, adding the default bounds after
    // the unchanged position.
    EXPECT_EQ(ReadBytes(SettingsFile()), Settings("200\r\n300\r\n1E-6\r\n1\r\n"));
    EXPECT_EQ(ReadBytes(ExchangeFile()), kTwoLinesWithGap);
}

}  // namespace
}  // namespace g513::app
