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
    explicit ScriptedEvents(TerminalView& view) : view_(view) {}

    std::vector<std::string> log;
    std::deque<EditBox> failures;  // the focus each OK moves to before one finally closes

    void FormShow() override {
        log.push_back("show");
        view_.SetEditText(EditBox::Edit1, "0.000001000");
        view_.SetEditText(EditBox::Edit2, "1");
        view_.SetPosition({7, -3});
    }
    void Button1Click() override {
        log.push_back("ok " + view_.EditText(EditBox::Edit1) + " " +
                      view_.EditText(EditBox::Edit2));
        if (failures.empty()) {
            view_.Close();
            return;
        }
        view_.ShowMessage("bad");
        view_.Focus(failures.front());
        failures.pop_front();
    }
    void Button2Click() override {
        log.push_back("cancel");
        view_.Close();
    }
    void FormClose() override {
        view_.SetStatus("closing");
        log.push_back("close");
    }

  private:
    TerminalView& view_;
};

struct TerminalRun {
    std::istringstream in;
    std::ostringstream out, err;
    TerminalView view{in, out, err};
    ScriptedEvents events{view};

    explicit TerminalRun(const std::string& answers) : in(answers) {}
    int Run() { return view.Run(events); }
};

TEST(TerminalView, AnswersFillTheBoxesAndEmptyAnswersKeepTheirText) {
    for (const auto& [answers, expected] :
         std::vector<std::pair<std::string, std::string>>{{"0.5\n2\n", "ok 0.5 2"},
                                                          {"\n2\n", "ok 0.000001000 2"},
                                                          {"0.5\r\n\r\n", "ok 0.5 1"},
                                                          {"\n\n", "ok 0.000001000 1"}}) {
        TerminalRun run(answers);
        EXPECT_EQ(run.Run(), 0);
        EXPECT_EQ(run.events.log, (std::vector<std::string>{"show", expected, "close"}));
    }
}

TEST(TerminalView, EndOfInputOrALoneEscapeCancels) {
    for (const char* answers : {"", "0.5\n", "\x1b\n", "0.5\n\x1b", "\x1b\r\n2\n"}) {
        TerminalRun run(answers);
        run.Run();
        EXPECT_EQ(run.events.log, (std::vector<std::string>{"show", "cancel", "close"})) << answers;
    }
}

TEST(TerminalView, EscapeWithinATextIsJustText) {
    TerminalRun run(
        "\x1b"
        "1\n2\n");
    run.Run();
    EXPECT_EQ(run.events.log[1],
              "ok \x1b"
              "1 2");
}

TEST(TerminalView, FailedCheckAsksAgainFromTheFocusedBox) {
    TerminalRun run("1\n1\n3\n0.1\n5\n");
    run.events.failures = {EditBox::Edit2, EditBox::Edit1};
    run.Run();
    EXPECT_EQ(run.events.log,
              (std::vector<std::string>{"show", "ok 1 1", "ok 1 3", "ok 0.1 5", "close"}));
}

TEST(TerminalView, ShowsCaptionAndLabelsAndSendsMessagesToTheErrorStream) {
    TerminalRun run("0\n\n");
    run.events.failures = {EditBox::Edit1};
    run.Run();
    const std::string out = run.out.str();
    EXPECT_EQ(out.rfind(std::string(kAppTitle) + "\n", 0), 0u) << out;
    EXPECT_NE(out.find(std::string(kLabelMinLength) + "[0.000001000] 図寸mm\n> "),
              std::string::npos);
    EXPECT_NE(out.find(std::string(kLabelMaxLength) + "[1] 図寸mm\n> "), std::string::npos);
    EXPECT_NE(out.find(std::string(kLabelMinLength) + "[0] 図寸mm\n> "), std::string::npos);
    EXPECT_EQ(run.err.str(), std::string(kAppTitle) + ": bad\nclosing\n");
}

TEST(TerminalView, KeepsThePositionItWasGiven) {
    TerminalRun run("");
    run.Run();
    EXPECT_EQ(run.view.Position(), (WindowPosition{7, -3}));
}

}  // namespace
}  // namespace g513::app
