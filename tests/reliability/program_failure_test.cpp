// SPDX-License-Identifier: MIT
// The program's own files under failure: every step of saving the response and of saving the
// settings made to fail in turn, a read-only program folder, and hostile settings files. A
// response that cannot be saved is said in one message box before the dialog goes; nothing
// about the settings file is ever shown.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialog_view.h"
#include "app/form.h"
#include "app/terminal_view.h"
#include "platform/fault_injection.h"
#include "scratch_folder.h"
#include "unprivileged.h"

namespace g513::testing {
namespace {

using app::DialogView;
using app::EditBox;
using app::TForm1;
using app::WindowPosition;
using platform::ScopedWriteFault;
using platform::WriteFault;
using platform::WriteStep;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kHostFile = kBom + "lg0\r\nly2\r\nlc5\r\nlt1\r\n0 0 10 0\r\n10.5 0 20 0\r\n";
const std::string kResponse = kBom + "bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n10 0 10.5 0\r\n";
const std::string kOldSettings = kBom + "120\r\n80\r\n0.5\r\n2\r\n";
const std::string kNewSettings = kBom + "120\r\n80\r\n0.1\r\n1\r\n";

// A window that remembers its texts and position and counts the message boxes it shows.
class QuietView final : public DialogView {
  public:
    std::string edit1, edit2;
    WindowPosition position;
    std::vector<std::string> messages;

    void SetEditText(EditBox box, std::string_view text) override {
        (box == EditBox::Edit1 ? edit1 : edit2) = text;
    }
    std::string EditText(EditBox box) const override {
        return box == EditBox::Edit1 ? edit1 : edit2;
    }
    void Focus(EditBox) override {}
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void SetStatus(std::string_view) override {}
    WindowPosition Position() const override { return position; }
    void SetPosition(WindowPosition p) override { position = p; }
    void Close() override {}
};

class ProgramFiles : public ScratchFixture {
  protected:
    std::string Exchange() const { return PathOf("JWC_TEMP.TXT"); }
    std::string Settings() const { return PathOf("g513.dat"); }

    // One whole run in which the user confirms 0.1 and 1; returns the messages shown.
    std::vector<std::string> ConfirmedRun() {
        QuietView view;
        TForm1 form(view, PathOf("g513"));
        form.FormShow();
        view.edit1 = "0.1";
        view.edit2 = "1";
        form.Button1Click();
        form.FormClose();
        return view.messages;
    }
};

struct StepCase {
    const char* name;
    WriteStep step;
    std::size_t bytes_before_failure;
};

const StepCase kEveryStep[] = {
    {"creating the temporary file", WriteStep::create_temp, 0},
    {"writing", WriteStep::write, 0},
    {"a full disk part-way", WriteStep::write, 9},
    {"flushing", WriteStep::flush, 0},
    {"closing", WriteStep::close, 0},
    {"renaming", WriteStep::rename, 0},
};

WriteFault FaultFor(const StepCase& c, const char* target_ending) {
    WriteFault fault;
    fault.step = c.step;
    fault.bytes_before_failure = c.bytes_before_failure;
    fault.target_ending = target_ending;
    return fault;
}

// The host must not take a stale or broken file for the answer: the exchange file is gone, the
// user is told why, and the settings are saved all the same.
TEST_F(ProgramFiles, FailedResponseLeavesNoExchangeFileAndSaysSo) {
    for (const StepCase& c : kEveryStep) {
        SCOPED_TRACE(c.name);
        Write("JWC_TEMP.TXT", kHostFile);
        Write("g513.dat", kOldSettings);
        const ScopedWriteFault fault(FaultFor(c, "JWC_TEMP.TXT"));
        const std::vector<std::string> messages = ConfirmedRun();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].starts_with("結果を保存できませんでした\n" + Exchange() + "\n"))
            << messages[0];
        EXPECT_TRUE(messages[0].ends_with("; the old file was removed")) << messages[0];
        EXPECT_EQ(platform::WriteFaultHits(), 1);
        EXPECT_EQ(Entries(), std::vector<std::string>{"g513.dat"});
        EXPECT_EQ(Contents(Settings()), kNewSettings);
    }
}

// On the terminal the same failure ends the run with the reason and exit code 4.
TEST_F(ProgramFiles, TerminalRunWhoseResponseCannotBeSavedEndsWithFour) {
    Write("JWC_TEMP.TXT", kHostFile);
    WriteFault diskFull;
    diskFull.step = WriteStep::write;
    diskFull.target_ending = "JWC_TEMP.TXT";
    const ScopedWriteFault fault(diskFull);
    std::istringstream in("0.1\n1\n");
    std::ostringstream out, err;
    app::TerminalView view(in, out, err);
    TForm1 form(view, PathOf("g513"));
    view.Run(form);
    EXPECT_EQ(view.ReportEnd(form.Outcome(), form.ExchangeFile()), app::kExitFile);
    const std::string last = "nothing written; cannot write " + Exchange() + ": " +
                             std::strerror(ENOSPC) + " while writing ";
    EXPECT_NE(err.str().find("\n" + last), std::string::npos) << err.str();
    EXPECT_TRUE(err.str().ends_with("; the old file was removed\n")) << err.str();
    EXPECT_EQ(Entries(), std::vector<std::string>{"g513.dat"});
}

// A settings file that cannot be written completely is not left at all, so the next run
// starts from the defaults; the response is complete.
TEST_F(ProgramFiles, FailedSettingsLeaveNoSettingsFileAndShowNothing) {
    for (const StepCase& c : kEveryStep) {
        SCOPED_TRACE(c.name);
        Write("JWC_TEMP.TXT", kHostFile);
        Write("g513.dat", kOldSettings);
        const ScopedWriteFault fault(FaultFor(c, ".dat"));
        EXPECT_TRUE(ConfirmedRun().empty());
        EXPECT_EQ(platform::WriteFaultHits(), 1);
        EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
        EXPECT_EQ(Contents(Exchange()), kResponse);
    }
    QuietView view;
    TForm1 form(view, PathOf("g513"));
    form.FormShow();
    EXPECT_EQ(view.position, (WindowPosition{50, 50}));
    EXPECT_EQ(view.edit1, "0.000001000");
    EXPECT_EQ(view.edit2, "1");
}

// A read-only program folder: nothing can be created or removed there, so the host's file
// stays whole and the settings keep their old contents; the user hears that the response could
// not be saved, and why.
TEST_F(ProgramFiles, ReadOnlyProgramFolderKeepsBothFilesWhole) {
    Write("JWC_TEMP.TXT", kHostFile);
    Write("g513.dat", kOldSettings);
    std::filesystem::permissions(
        dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                  std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    AsUnprivilegedUser([this] {
        const std::vector<std::string> messages = ConfirmedRun();
        return messages.size() == 1 && messages[0].starts_with("結果を保存できませんでした\n") &&
               messages[0].find("Permission denied") != std::string::npos;
    });
    EXPECT_EQ(Contents(Exchange()), kHostFile);
    EXPECT_EQ(Contents(Settings()), kOldSettings);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"JWC_TEMP.TXT", "g513.dat"}));
}

TEST_F(ProgramFiles, GarbageSettingsReadAsZeroWhereALineIsPresent) {
    std::string garbage = "\x01\xFF\xFE garbage\r\n\x80\x81\r\n$ZZ\r";
    for (int i = 0; i < 256; ++i) garbage += static_cast<char>(i);
    Write("g513.dat", garbage);
    Write("JWC_TEMP.TXT", kHostFile);
    QuietView view;
    TForm1 form(view, PathOf("g513"));
    form.FormShow();
    EXPECT_EQ(view.position, (WindowPosition{0, 0}));
    EXPECT_EQ(view.edit1, "0.000000000");
    EXPECT_EQ(view.edit2, "1");  // the NUL ends the text before a fourth line
    view.edit1 = "0.1";
    view.edit2 = "1";
    form.Button1Click();
    form.FormClose();
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(Contents(Exchange()), kResponse);
    EXPECT_EQ(Contents(Settings()), kBom + "0\r\n0\r\n0.1\r\n1\r\n");
}

// Unreadable like a missing file: the user hears that nothing was selected, and the folder in
// the file's place stays as it is.
TEST_F(ProgramFiles, ExchangeFileThatIsAFolderCountsAsNoSelection) {
    std::filesystem::create_directory(dir_ / "JWC_TEMP.TXT");
    Write("JWC_TEMP.TXT/inside.txt", kHostFile);
    EXPECT_EQ(ConfirmedRun(), std::vector<std::string>{"線分円弧データが選択されていません"});
    EXPECT_EQ(Contents(PathOf("JWC_TEMP.TXT/inside.txt")), kHostFile);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"JWC_TEMP.TXT", "g513.dat"}));
}

TEST_F(ProgramFiles, SettingsFileThatIsAFolderIsLeftAlone) {
    std::filesystem::create_directory(dir_ / "g513.dat");
    Write("JWC_TEMP.TXT", kHostFile);
    EXPECT_TRUE(ConfirmedRun().empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "g513.dat"));
    EXPECT_EQ(Contents(Exchange()), kResponse);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"JWC_TEMP.TXT", "g513.dat"}));
}

}  // namespace
}  // namespace g513::testing
