// SPDX-License-Identifier: MIT
// The dialog's controller against a recording view: what it shows, where the focus goes, when
// the pass runs, and what reaches the exchange and settings files in which order.
#include "app/form.h"

#include <gtest/gtest.h>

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

// Records every call as one line of text; the edit texts and the position behave like a window's.
class RecordingView final : public DialogView {
  public:
    // One list for every logged call, so a comparison checks the order between different kinds of
    // calls as well as their text.
    std::vector<std::string> log;
    // Tests assign these directly to play the user typing; that adds no log line, unlike
    // SetEditText.
    std::string edit1, edit2;
    WindowPosition position;

    void SetEditText(EditBox box, std::string_view text) override {
        (box == EditBox::Edit1 ? edit1 : edit2) = text;
        log.push_back(std::string(Name(box)) + "=" + std::string(text));
    }
    // Reads leave no log entry, so the expected logs say nothing about when the form fetches the
    // texts.
    std::string EditText(EditBox box) const override {
        return box == EditBox::Edit1 ? edit1 : edit2;
    }
    void Focus(EditBox box) override { log.push_back("focus " + std::string(Name(box))); }
    void ShowMessage(std::string_view text) override {
        log.push_back("message " + std::string(text));
    }
    void SetStatus(std::string_view text) override { log.push_back("status " + std::string(text)); }
    WindowPosition Position() const override {
        // The interface makes this call const, yet the moment of the read matters to the tests.
        // The cast is well defined because the views here are non-const objects.
        const_cast<RecordingView*>(this)->log.push_back("position?");
        return position;
    }
    void SetPosition(WindowPosition p) override {
        position = p;
        log.push_back("position " + std::to_string(p.left) + " " + std::to_string(p.top));
    }
    // Only recorded: nothing calls FormClose in response, so each test that needs the closing work
    // calls it itself.
    void Close() override { log.push_back("close"); }

  private:
    static std::string_view Name(EditBox box) { return box == EditBox::Edit1 ? "Edit1" : "Edit2"; }
};

// A program folder with an optional exchange file and settings file, and the dialog on it.
struct DialogFixture : ::testing::Test {
    ScratchFolder folder;
    RecordingView view;
    // Must stay declared after folder and view, since its initializer uses both; destruction runs
    // in reverse, so the form goes before the view it was given.
    TForm1 form{view, folder.File("g513")};

    std::string ExchangeFile() const { return folder.File("JWC_TEMP.TXT"); }
    std::string SettingsFile() const { return folder.File("g513.dat"); }

    // Files a test wants loaded must be written before this call. The log is emptied so that
    // comparisons start with what the buttons cause.
    void Show() {
        form.FormShow();
        view.log.clear();
    }
    void Confirm(const std::string& min, const std::string& max) {
        view.edit1 = min;
        view.edit2 = max;
        form.Button1Click();
    }
};

TEST_F(DialogFixture, ShowLoadsSettingsAndSelectionInOrder) {
    WriteBytes(ExchangeFile(), kTwoLinesWithGap);
    form.FormShow();
    // With no settings file the defaults appear: position 50 50, a minimum of 1E-6 written with
    // nine decimals, and a maximum of 1 without padding. The position is set first and the status
    // line emptied before the boxes are filled.
    EXPECT_EQ(view.log, (std::vector<std::string>{"position 50 50", "status ", "Edit1=0.000001000",
                                                  "Edit2=1"}));
    EXPECT_EQ(form.AppPath, folder.path().string() + "/");
    EXPECT_EQ(form.DatFile, SettingsFile());
    EXPECT_FALSE(form.OKflag);
    // Fatal on purpose: the next line dereferences the pointer.
    ASSERT_NE(form.JG, nullptr);
    EXPECT_EQ(form.JG->EntLineN(), 2);
    EXPECT_EQ(form.sln(), 0);
}

TEST_F(DialogFixture, ShowTakesPositionAndBoundsFromTheSettings) {
    WriteBytes(SettingsFile(), "200\r\n300\r\n");
    form.FormShow();
    EXPECT_EQ(view.position, (WindowPosition{200, 300}));
    EXPECT_EQ(view.edit1, "0.000001000");
    EXPECT_EQ(view.edit2, "1");

    // The same form is shown a second time and must read the file again. The minimum is padded to
    // nine decimals, 0.5 becoming 0.500000000, while the maximum keeps its own digits.
    WriteBytes(SettingsFile(), "1\r\n2\r\n0.5\r\n1234.5678\r\n");
    form.FormShow();
    EXPECT_EQ(view.edit1, "0.500000000");
    EXPECT_EQ(view.edit2, "1234.5678");
}

TEST_F(DialogFixture, FailedChecksShowTheirMessageMoveTheFocusAndKeepTheDialogOpen) {
    struct Case {
        const char* min;
        const char* max;
        std::string_view message;
        const char* focus;
    };
    WriteBytes(ExchangeFile(), kTwoLinesWithGap);
    Show();
    // The minimum is judged before the maximum. A nonzero 0.00000000001 is still refused as no
    // length, and text that is no number is refused like zero. The pair 2 and -1 fails the
    // comparison because -1 counts as 1; equal bounds fail too. One form serves all cases, so a
    // refusal must leave it usable.
    for (const Case& c : {Case{"0", "1", kMsgNoMinLength, "focus Edit1"},
                          Case{"", "1", kMsgNoMinLength, "focus Edit1"},
                          Case{"abc", "1", kMsgNoMinLength, "focus Edit1"},
                          Case{"0.00000000001", "1", kMsgNoMinLength, "focus Edit1"},
                          Case{"0.5", "0", kMsgNoMaxLength, "focus Edit2"},
                          Case{"0.5", "-", kMsgNoMaxLength, "focus Edit2"},
                          Case{"1", "1", kMsgMaxNotAboveMin, "focus Edit2"},
                          Case{"2", "-1", kMsgMaxNotAboveMin, "focus Edit2"},
                          Case{"3", "2", kMsgMaxNotAboveMin, "focus Edit2"}}) {
        view.log.clear();
        Confirm(c.min, c.max);
        EXPECT_EQ(view.log,
                  (std::vector<std::string>{"message " + std::string(c.message), c.focus}))
            << c.min << " / " << c.max;
        EXPECT_FALSE(form.OKflag);
    }
}

TEST_F(DialogFixture, BoundsAreKeptAsSoonAsTheyAreRead) {
    Show();
    // The minimum passes and the maximum is refused, yet both fields already hold what was read:
    // -0.75 as 0.75, and 0.
    Confirm("-0.75", "0");
    EXPECT_EQ(form.ll1, 0.75);
    EXPECT_EQ(form.ll2, 0);
}

TEST_F(DialogFixture, NegativeBoundsCountByTheirAbsoluteValue) {
    WriteBytes(ExchangeFile(), kTwoLinesWithGap);
    Show();
    Confirm("-0.5", "2");
    // Confirming only closes and sets OKflag; no status line yet, because the pass waits for
    // FormClose.
    EXPECT_EQ(view.log, std::vector<std::string>{"close"});
    EXPECT_TRUE(form.OKflag);
    EXPECT_EQ(form.ll1, 0.5);
    EXPECT_EQ(form.ll2, 2);
}

TEST_F(DialogFixture, ConfirmedRunWritesTheResponseThenTheSettings) {
    WriteBytes(ExchangeFile(), kTwoLinesWithGap);
    WriteBytes(SettingsFile(), "120\r\n80\r\n");
    Show();
    Confirm("0.1", "1");
    EXPECT_TRUE(form.OKflag);
    form.FormClose();
    // The close entry comes from the button, the rest from FormClose: progress, then the count,
    // then the position read for the settings file.
    EXPECT_EQ(view.log, (std::vector<std::string>{"close", "status [線分]処理中です（1/2)",
                                                  "status 処理データ数：2", "position?"}));
    EXPECT_EQ(ReadBytes(ExchangeFile()), kTwoLinesResponse);
    // The position made the round trip from the old file through SetPosition and Position; the
    // bounds come from the boxes and are saved without padding.
    EXPECT_EQ(ReadBytes(SettingsFile()), std::string(kBom) + "120\r\n80\r\n0.1\r\n1\r\n");
    // Closing also gives up the loaded selection and resets the count.
    EXPECT_EQ(form.JG, nullptr);
    EXPECT_EQ(form.sln(), 0);
}

// The pass reports counts; the dialog words the arcs' progress under their own name.
TEST_F(DialogFixture, ArcsProgressIsWordedUnderTheirOwnName) {
    // Two ci entries and no lines: the progress text must switch to the arc wording while the
    // total and the final count stay 2, as for two lines.
    WriteBytes(ExchangeFile(),
               std::string(kBom) + "lg0\r\nly0\r\nci 0 0 1 0 180 1 0\r\nci 3 0 1 0 180 1 0\r\n");
    Show();
    Confirm("0.1", "1.5");
    form.FormClose();
    EXPECT_EQ(view.log, (std::vector<std::string>{"close", "status [円弧]処理中です（1/2)",
                                                  "status 処理データ数：2", "position?"}));
}

TEST_F(DialogFixture, SelectionWithoutLinesOrArcsClosesWithoutTouchingTheExchangeFile) {
    WriteBytes(ExchangeFile(), kCirclesOnly);
    Show();
    Confirm("0.1", "1");
    // Unlike a refused bound, this message is followed by closing rather than by a focus change,
    // since other bounds would not help. OKflag stays false although both bounds are valid.
    EXPECT_EQ(view.log,
              (std::vector<std::string>{"message " + std::string(kMsgNoSelection), "close"}));
    EXPECT_FALSE(form.OKflag);
    form.FormClose();
    EXPECT_EQ(ReadBytes(ExchangeFile()), kCirclesOnly);
    // The settings are saved even without a pass, with the bounds just entered.
    EXPECT_EQ(ReadBytes(SettingsFile()), std::string(kBom) + "50\r\n50\r\n0.1\r\n1\r\n");
}

TEST_F(DialogFixture, MissingExchangeFileCountsAsNoSelection) {
    Show();
    Confirm("0.1", "1");
    EXPECT_EQ(view.log.front(), "message " + std::string(kMsgNoSelection));
    form.FormClose();
    EXPECT_FALSE(testing::Exists(ExchangeFile()));
}

TEST_F(DialogFixture, CancelAfterAFailedCheckKeepsTheBoundsThatWereRead) {
    WriteBytes(ExchangeFile(), kTwoLinesWithGap);
    Show();
    Confirm("0", "1");
    form.Button2Click();
    EXPECT_EQ(view.log.back(), "close");
    EXPECT_FALSE(form.OKflag);
    form.FormClose();
    EXPECT_EQ(ReadBytes(ExchangeFile()), kTwoLinesWithGap);
    // The refused 0 is saved as it was read; cancelling does not bring back the default 1E-6.
    EXPECT_EQ(ReadBytes(SettingsFile()), std::string(kBom) + "50\r\n50\r\n0\r\n1\r\n");

    // A second form on the same folder stands for the next start. It shows the stored 0 without
    // judging it; the check comes only with a confirmation.
    RecordingView next_view;
    TForm1 next{next_view, folder.File("g513")};
    next.FormShow();
    EXPECT_EQ(next_view.edit1, "0.000000000");
}

TEST_F(DialogFixture, CancelAfterValidBoundsDoesNotRunThePass) {
    WriteBytes(ExchangeFile(), kTwoLinesWithGap);
    Show();
    view.edit1 = "0.1";
    form.Button2Click();
    form.FormClose();
    EXPECT_EQ(ReadBytes(ExchangeFile()), kTwoLinesWithGap);
    // No status line appears between the two entries, which shows that the pass did not start even
    // though the typed minimum would have been accepted.
    EXPECT_EQ(view.log, (std::vector<std::string>{"close", "position?"}));
}

}  // namespace
}  // namespace g513::app
