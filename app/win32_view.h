// SPDX-License-Identifier: MIT
// The dialog as a native Windows window: two panels on a light green background, the labels, the
// two edit boxes limited to 8 typed characters with the input method off, OK as the default
// button (Enter, Alt+Y) and Cancel as the cancel button (Escape, Alt+N), the status line, the
// program's icon and its own taskbar button. It is laid out from pixels at 96 dots per inch,
// scaled to the density of the screen it is on, and laid out again when it is moved to a screen
// of another density, so that it is drawn sharp at every scale.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>
#include <vector>

#include "app/dialog_view.h"
#include "app/window_geometry.h"

namespace g513::app {

class Win32View final : public DialogView {
  public:
    explicit Win32View(HINSTANCE instance);
    ~Win32View() override;
    Win32View(const Win32View&) = delete;
    Win32View& operator=(const Win32View&) = delete;

    // Creates the window, shows it and runs the message loop until it has closed; returns the
    // program's exit code.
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
    bool RegisterClasses();
    bool CreateForm();
    void CreateControls();
    HWND CreateChild(HWND parent, const wchar_t* window_class, std::string_view text, DWORD style,
                     DWORD ex_style, int id, PixelRect layout);
    void LayOut(UINT dpi);
    void FollowWindowDpi();
    void SetSmallIcon(UINT dpi);
    void KeepFormOnScreen();
    LRESULT ScaledWindowSize(UINT dpi, SIZE* size) const;
    void OnDpiChanged(HWND window, UINT dpi, const RECT& suggested);
    void SetDefaultButton(int id);
    LRESULT ControlColours(HDC dc) const;
    void Raise(void (DialogEvents::*handler)());
    void OnCommand(int id, int code);
    LRESULT HandleFormMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    // A control and its place in its parent at 96 DPI.
    struct PlacedControl {
        HWND window;
        PixelRect layout;
    };

    HINSTANCE instance_;
    HBRUSH background_ = nullptr;
    HFONT font_ = nullptr;
    HICON icon_ = nullptr;
    HICON small_icon_ = nullptr;
    HWND form_ = nullptr;
    HWND panel1_ = nullptr;
    HWND panel2_ = nullptr;
    std::array<HWND, 2> edits_{};
    HWND status_ = nullptr;
    HWND button1_ = nullptr;
    HWND button2_ = nullptr;
    std::vector<PlacedControl> placed_;
    UINT dpi_ = kLayoutDpi;  // the density the controls are laid out at
    HWND focus_when_deactivated_ = nullptr;
    int default_button_ = IDOK;
    DialogEvents* events_ = nullptr;
    WindowPosition position_;  // in the units of the settings file (UnawareOrigin)
    bool closing_ = false;
};

}  // namespace g513::app
