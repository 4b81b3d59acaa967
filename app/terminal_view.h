// SPDX-License-Identifier: MIT
// The dialog on a terminal, for systems without the Windows dialog. It prints the caption and
// the two labels with their current texts and reads one line for each edit box, starting at the
// box that has the focus (at first Edit1): an empty line keeps the text shown, and a line longer
// than kMaxAnswer bytes is not taken (the box is asked again). After the last box it acts as OK;
// a failed check prints its message and asks again from the box the check moved the focus to.
// End of input, or a line holding only Escape (0x1B), acts as Cancel. Piped input follows the
// same protocol line by line. Status texts and messages go to the error stream, and so does a
// closing line that says how the run ended. The window position read from the settings is kept
// and written back unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>

#include "app/dialog_view.h"

namespace g513::app {

// The program's exit codes on the terminal.
inline constexpr int kExitWritten = 0;
inline constexpr int kExitCancelled = 1;
inline constexpr int kExitNothingToFill = 3;
inline constexpr int kExitFile = 4;  // the exchange file could not be read or written

class TerminalView final : public DialogView {
  public:
    // Longer answers are no bound anyone types; they are dropped as they are read.
    static constexpr std::size_t kMaxAnswer = 4096;

    TerminalView(std::istream& in, std::ostream& out, std::ostream& err);

    // Shows the dialog and asks until it is closed.
    void Run(DialogEvents& events);

    // Prints the closing line for `outcome` over `exchange_file` and gives the exit code.
    int ReportEnd(const RunOutcome& outcome, std::string_view exchange_file);

    void SetEditText(EditBox box, std::string_view text) override;
    std::string EditText(EditBox box) const override;
    void Focus(EditBox box) override;
    void ShowMessage(std::string_view text) override;
    void SetStatus(std::string_view text) override;
    WindowPosition Position() const override;
    void SetPosition(WindowPosition position) override;
    void Close() override;
    void ExchangeFileUnreadable(std::string_view path, std::string_view reason) override;

  private:
    enum class Answer { given, too_long, cancel };

    // Asks for the boxes from the focused one on; false when the user cancelled.
    bool AskBoxes();
    // Reads one answer; `cancel` at the end of input or for a line holding only Escape.
    Answer ReadAnswer(std::string& answer);

    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    std::array<std::string, 2> edit_;
    EditBox focus_ = EditBox::Edit1;
    WindowPosition position_;
    bool closed_ = false;
};

}  // namespace g513::app
