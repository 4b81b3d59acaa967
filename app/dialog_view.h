// SPDX-License-Identifier: MIT
// The dialog as its controller sees it, and the controller's handlers as a view calls them.
// A view shows texts and reports the user's actions; it knows nothing of gaps or files. The
// controller holds no toolkit code. Both sides exchange only UTF-8 texts and plain numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace g513::app {

enum class EditBox { Edit1, Edit2 };  // shortest gap, longest gap

// How a run ended, for a view that reports it when the dialog has closed.
enum class RunEnd { cancelled, written, nothing_to_fill, unreadable, unwritable };

struct RunOutcome {
    RunEnd end = RunEnd::cancelled;
    int32_t written = 0;  // gap segments in the response, once written
    std::string reason;   // why the exchange file could not be read or written
};

// Top-left corner of the dialog window on the screen, in pixels at 100% scale (96 DPI): on a
// denser screen, as the system maps the place for a program that knows nothing of density. These
// are the units the settings file has always held.
struct WindowPosition {
    int32_t left = 0;
    int32_t top = 0;
    bool operator==(const WindowPosition&) const = default;
};

class DialogView {
  public:
    virtual ~DialogView() = default;

    virtual void SetEditText(EditBox box, std::string_view text) = 0;
    virtual std::string EditText(EditBox box) const = 0;
    virtual void Focus(EditBox box) = 0;
    // A modal message box with an OK button, titled with the application title; returns when the
    // user has dismissed it.
    virtual void ShowMessage(std::string_view text) = 0;
    // Sets the status line and has it shown at once, even while no window message is handled.
    virtual void SetStatus(std::string_view text) = 0;
    virtual WindowPosition Position() const = 0;
    virtual void SetPosition(WindowPosition position) = 0;
    // Closes the dialog; the view then calls FormClose exactly once.
    virtual void Close() = 0;
    // Told while the dialog is being shown that the exchange file `path` cannot be read. The
    // Windows dialog says nothing then (the user meets it as an empty selection on OK).
    virtual void ExchangeFileUnreadable(std::string_view /*path*/, std::string_view /*reason*/) {}
};

// What the user's actions and the window's life trigger in the controller.
class DialogEvents {
  public:
    virtual ~DialogEvents() = default;

    virtual void FormShow() = 0;      // the dialog is about to be shown
    virtual void Button1Click() = 0;  // OK: the button, Enter or Alt+Y
    virtual void Button2Click() = 0;  // Cancel: the button, Escape or Alt+N
    virtual void FormClose() = 0;     // the dialog closes, whatever closed it
};

}  // namespace g513::app
