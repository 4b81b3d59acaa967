// The dialog on a terminal, for systems without the Windows dialog. It prints the caption and
// the two labels with their current texts and reads one line for each edit box, starting at the
// box that has the focus (at first Edit1): an empty line keeps the text shown. After the last
// box it acts as OK; a failed check prints its message and asks again from the box the check
// moved the focus to. End of input, or a line holding only Escape (0x1B), acts as Cancel.
// Piped input follows the same protocol line by line. Status texts and messages go to the error
// stream. The window position read from the settings is kept and written back unchanged.
#pragma once

#include <array>
#include <iosfwd>
#include <string>

#include "app/dialog_view.h"

namespace g513::app {

class TerminalView final : public DialogView {
  public:
    TerminalView(std::istream& in, std::ostream& out, std::ostream& err);

    // Shows the dialog, asks until it is closed and returns the program's exit code.
    int Run(DialogEvents& events);

    void SetEditText(EditBox box, std::string_view text) override;
    std::string EditText(EditBox box) const override;
    void Focus(EditBox box) override;
    void ShowMessage(std::string_view text) override;
    void SetStatus(std::string_view text) override;
    WindowPosition Position() const override;
    void SetPosition(WindowPosition position) override;
    void Close() override;

  private:
    // Asks for the boxes from the focused one on; false when the user cancelled.
    bool AskBoxes();
    // Reads one answer; false at the end of input or for a line holding only Escape.
    bool ReadAnswer(std::string& answer);

    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    std::array<std::string, 2> edit_;
    EditBox focus_ = EditBox::Edit1;
    WindowPosition position_;
    bool closed_ = false;
};

}  // namespace g513::app
