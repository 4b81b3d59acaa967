// SPDX-License-Identifier: MIT
// The terminal dialog's protocol: one answer per box from the focused one on, empty answers
// keep the text, end of input and a lone Escape cancel, and messages go to the error stream.
#include "app/terminal_view.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialog_texts.h"

namespace g513::app {
namespace {

// Plays the controller: fills the boxes when shown, and on OK either moves the focus (a failed
// check, as scripted) or closes.
class ScriptedEvents final : public DialogEvents {
  public:
    // Keeps a reference, so the view must outlive this object.
    explicit ScriptedEvents(TerminalView& view) : view_(view) {}

    std::vector<std::string> log;
    std::deque<EditBox> failures;  // the focus each OK moves to before one finally closes

    void FormShow() override {
        log.push_back("show");
        view_.SetEditText(EditBox::Edit1, "0.000001000");
        view_.SetEditText(EditBox::Edit2, "1");
        // An arbitrary position with a negative part, which the view must hand back later.
        view_.SetPosition({7, -3});
    }
    void Button1Click() override {
        // Logs both texts before deciding, so every confirmation shows what the boxes held at that
        // moment.
        log.push_back("ok " + view_.EditText(EditBox::Edit1) + " " +
                      view_.EditText(EditBox::Edit2));
        if (failures.empty()) {
            view_.Close();
            return;
        }
        // Message first and focus second, the order a failed check in the real controller uses.
        view_.ShowMessage("bad");
        view_.Focus(failures.front());
        failures.pop_front();
    }
    void Button2Click() override {
        log.push_back("cancel");
        view_.Close();
    }
    void FormClose() override {
        // Gives the error stream a last line, which shows that status texts still get through
        // after Close.
        view_.SetStatus("closing");
        log.push_back("close");
    }

  private:
    TerminalView& view_;
};

struct TerminalRun {
    std::istringstream in;
    std::ostringstream out, err;
    // The order of these members matters: the view takes the three streams and the events take the
    // view, so each must be declared after what it uses.
    TerminalView view{in, out, err};
    ScriptedEvents events{view};

    explicit TerminalRun(const std::string& answers) : in(answers) {}
    void Run() { view.Run(events); }
};

TEST(TerminalView, AnswersFillTheBoxesAndEmptyAnswersKeepTheirText) {
    // The third case uses carriage returns: they are dropped, so its second line counts as empty
    // and the maximum keeps its 1.
    for (const auto& [answers, expected] :
         std::vector<std::pair<std::string, std::string>>{{"0.5\n2\n", "ok 0.5 2"},
                                                          {"\n2\n", "ok 0.000001000 2"},
                                                          {"0.5\r\n\r\n", "ok 0.5 1"},
                                                          {"\n\n", "ok 0.000001000 1"}}) {
        TerminalRun run(answers);
        run.Run();
        EXPECT_EQ(run.events.log, (std::vector<std::string>{"show", expected, "close"}));
    }
}

TEST(TerminalView, EndOfInputOrALoneEscapeCancels) {
    // Input may end before the first answer or between the two. Escape works in either box, with
    // or without a line end, and a carriage return after it does not turn it into text; the 2 that
    // follows is not used.
    for (const char* answers : {"", "0.5\n", "\x1b\n", "0.5\n\x1b", "\x1b\r\n2\n"}) {
        TerminalRun run(answers);
        run.Run();
        EXPECT_EQ(run.events.log, (std::vector<std::string>{"show", "cancel", "close"})) << answers;
    }
}

TEST(TerminalView, EscapeWithinATextIsJustText) {
    // The literal is split because a hex escape takes in every hex digit after it: joined, the 1
    // would become part of the escape.
    TerminalRun run(
        "\x1b"
        "1\n2\n");
    run.Run();
    EXPECT_EQ(run.events.log[1],
              "ok \x1b"
              "1 2");
}

TEST(TerminalView, FailedCheckAsksAgainFromTheFocusedBox) {
    // The answers 1 and 1 are refused with the focus on the second box, so 3 replaces the maximum
    // alone. The next refusal points to the first box, and 0.1 and 5 fill both. The script is then
    // used up and the third confirmation closes.
    TerminalRun run("1\n1\n3\n0.1\n5\n");
    run.events.failures = {EditBox::Edit2, EditBox::Edit1};
    run.Run();
    EXPECT_EQ(run.events.log,
              (std::vector<std::string>{"show", "ok 1 1", "ok 1 3", "ok 0.1 5", "close"}));
}

TEST(TerminalView, ShowsCaptionAndLabelsAndSendsMessagesToTheErrorStream) {
    // The minimum becomes 0 and the empty line keeps the 1. After the refusal the minimum is asked
    // again, and the end of input cancels the run.
    TerminalRun run("0\n\n");
    run.events.failures = {EditBox::Edit1};
    run.Run();
    const std::string out = run.out.str();
    EXPECT_EQ(out.rfind(std::string(kAppTitle) + "\n", 0), 0u) << out;
    EXPECT_NE(out.find(std::string(kLabelMinLength) + "[0.000001000] 図寸mm\n> "),
              std::string::npos);
    EXPECT_NE(out.find(std::string(kLabelMaxLength) + "[1] 図寸mm\n> "), std::string::npos);
    // The repeated question shows the refused text, not the one the box started with.
    EXPECT_NE(out.find(std::string(kLabelMinLength) + "[0] 図寸mm\n> "), std::string::npos);
    // Messages carry the title in front; status texts stand alone.
    EXPECT_EQ(run.err.str(), std::string(kAppTitle) + ": bad\nclosing\n");
}

// An answer longer than any bound is dropped as it is read, whatever its length, and the same
// box is asked again.
TEST(TerminalView, AnswerLongerThanTheLimitIsNotTakenAndAskedAgain) {
    const std::string longest(TerminalView::kMaxAnswer, '7');
    const std::string refusal = "the answer is longer than 4096 bytes and was not taken\n";
    struct Case {
        std::string answers;
        std::vector<std::string> log;
        int refusals;
    };
    // An answer of exactly the limit is taken, and a carriage return before the line end does not
    // count towards it; one more byte is refused. In the fifth case both refusals concern the
    // maximum, so the accepted 0.5 stays. The last answer is refused and followed by the end of
    // input, which cancels.
    const Case cases[] = {
        {longest + "\n2\n", {"show", "ok " + longest + " 2", "close"}, 0},
        {longest + "\r\n2\n", {"show", "ok " + longest + " 2", "close"}, 0},
        {longest + "7\n0.5\n2\n", {"show", "ok 0.5 2", "close"}, 1},
        {longest + "7\r\n0.5\n2\n", {"show", "ok 0.5 2", "close"}, 1},
        {"0.5\n" + std::string(1 << 20, '8') + "\n" + std::string(5000, '9') + "\n3\n",
         {"show", "ok 0.5 3", "close"},
         2},
        {std::string(5000, '9'), {"show", "cancel", "close"}, 1},
    };
    for (const Case& c : cases) {
        TerminalRun run(c.answers);
        run.Run();
        // Prints the input's size on failure, since the text itself may exceed a megabyte.
        EXPECT_EQ(run.events.log, c.log) << c.answers.size();
        std::string expected_err;
        for (int k = 0; k < c.refusals; ++k) expected_err += refusal;
        EXPECT_EQ(run.err.str(), expected_err + "closing\n");
    }
}

TEST(TerminalView, ClosingLineAndExitCodeSayHowTheRunEnded) {
    struct Case {
        RunEnd end;
        int32_t written;
        const char* reason;
        const char* line;
        int code;
    };
    // Only a count of 1 takes the singular, so 0 reads as segments. Nothing to fill prints no line
    // here, as the dialog has already given its message, but it still has its own code. Read and
    // write failures share code 4 and differ in wording.
    const Case cases[] = {
        {RunEnd::written, 6, "", "6 gap segments written to /d/JWC_TEMP.TXT\n", 0},
        {RunEnd::written, 1, "", "1 gap segment written to /d/JWC_TEMP.TXT\n", 0},
        {RunEnd::written, 0, "", "0 gap segments written to /d/JWC_TEMP.TXT\n", 0},
        {RunEnd::cancelled, 0, "", "cancelled; /d/JWC_TEMP.TXT left as it was\n", 1},
        {RunEnd::nothing_to_fill, 0, "", "", 3},
        {RunEnd::unreadable, 0, "no such file",
         "nothing written; cannot read /d/JWC_TEMP.TXT: no such file\n", 4},
        {RunEnd::unwritable, 0, "Disk full",
         "nothing written; cannot write /d/JWC_TEMP.TXT: Disk full\n", 4},
    };
    for (const Case& c : cases) {
        TerminalRun run("");
        // Called without a run before it, so the error stream holds the closing line and nothing
        // else.
        EXPECT_EQ(run.view.ReportEnd({c.end, c.written, c.reason}, "/d/JWC_TEMP.TXT"), c.code)
            << c.line;
        EXPECT_EQ(run.err.str(), c.line);
        EXPECT_EQ(run.out.str(), "");
    }
}

TEST(TerminalView, KeepsThePositionItWasGiven) {
    TerminalRun run("");
    run.Run();
    // Still available after the run has been cancelled and closed, which is when the settings are
    // saved.
    EXPECT_EQ(run.view.Position(), (WindowPosition{7, -3}));
}

}  // namespace
}  // namespace g513::app
