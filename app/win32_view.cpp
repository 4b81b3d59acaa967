// SPDX-License-Identifier: MIT
// The Windows dialog. It is an ordinary top-level window whose keyboard handling (Tab, Enter,
// Escape, Alt mnemonics) comes from IsDialogMessage; the panels are control parents, so the tab
// order runs through both of them. Texts cross the window boundary as wide strings. Every
// position and size below is the layout's, in pixels at 96 dots per inch; LayOut alone scales
// them to the window's density.
#include "app/win32_view.h"

#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <string>

#include "app/dialog_texts.h"
#include "app/win32_dpi.h"

namespace g513::app {
namespace {

constexpr wchar_t kFormClass[] = L"g513.Form";
constexpr wchar_t kPanelClass[] = L"g513.Panel";
constexpr int kIconResource = 1;

constexpr PixelRect kClientArea = Box(0, 0, 310, 168);
// Panel2 runs along the bottom edge, 41 high; Panel1 fills the area above it.
constexpr PixelRect kPanel1 = Box(0, 0, 310, 127);
constexpr PixelRect kPanel2 = Box(0, 127, 310, 41);
// In Panel1.
constexpr PixelRect kLabel1 = Box(8, 12, 143, 16);
constexpr PixelRect kEdit1 = Box(160, 8, 81, 24);
constexpr PixelRect kLabel2 = Box(247, 12, 52, 16);
constexpr PixelRect kLabel6 = Box(8, 42, 143, 16);
constexpr PixelRect kEdit2 = Box(160, 38, 81, 24);
constexpr PixelRect kLabel7 = Box(247, 42, 52, 16);
constexpr PixelRect kLabel3 = Box(8, 72, 274, 16);
constexpr PixelRect kLabel4 = Box(24, 88, 125, 16);
constexpr PixelRect kLabelM = Box(1, 110, 308, 16);
// In Panel2.
constexpr PixelRect kButton1 = Box(4, 4, 85, 35);
constexpr PixelRect kButton2 = Box(100, 4, 130, 35);
constexpr int32_t kFontHeight = 13;

constexpr COLORREF kBackground = RGB(192, 220, 192);
constexpr int kTypingLimit = 8;
// Window messages carry coordinates in 16 bits; a remembered place further out is treated as
// lying there, off every screen.
constexpr int32_t kFarthestCoordinate = 32767;

constexpr int kEdit1Id = 101;
constexpr int kEdit2Id = 102;
constexpr int kStatusId = 103;

constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_NOTIFY;

std::wstring Widen(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

size_t IndexOf(EditBox box) {
    return box == EditBox::Edit1 ? 0 : 1;
}

SIZE SizeOf(const PixelRect& rect) {
    return {rect.Width(), rect.Height()};
}

PixelRect WindowRect(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    return {frame.left, frame.top, frame.right, frame.bottom};
}

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& work = info.rcWork;
        reinterpret_cast<std::vector<PixelRect>*>(areas)->push_back(
            {work.left, work.top, work.right, work.bottom});
    }
    return TRUE;
}

std::vector<PixelRect> WorkAreas() {
    std::vector<PixelRect> areas;
    EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

Win32View* ViewOf(HWND window) {
    return reinterpret_cast<Win32View*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Keeps the view's address with a window from its first message on.
void AttachView(HWND window, LPARAM create_params) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(create_params);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}

}  // namespace

Win32View::Win32View(HINSTANCE instance) : instance_(instance) {}

Win32View::~Win32View() {
    if (form_ != nullptr) DestroyWindow(form_);
    if (font_ != nullptr) DeleteObject(font_);
    if (background_ != nullptr) DeleteObject(background_);
    if (small_icon_ != nullptr) DestroyIcon(small_icon_);
}

int Win32View::Run(DialogEvents& events) {
    events_ = &events;
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    if (!RegisterClasses() || !CreateForm()) return 1;
    CreateControls();

    Raise(&DialogEvents::FormShow);
    ShowWindow(form_, SW_SHOWNORMAL);
    SetForegroundWindow(form_);
    Focus(EditBox::Edit1);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form_ != nullptr && IsDialogMessageW(form_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

bool Win32View::RegisterClasses() {
    background_ = CreateSolidBrush(kBackground);
    icon_ = LoadIconW(instance_, MAKEINTRESOURCEW(kIconResource));

    WNDCLASSEXW form_class{};
    form_class.cbSize = sizeof(form_class);
    form_class.lpfnWndProc = FormProc;
    form_class.hInstance = instance_;
    form_class.hIcon = icon_;
    form_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form_class.hbrBackground = background_;
    form_class.lpszClassName = kFormClass;

    WNDCLASSEXW panel_class = form_class;
    panel_class.lpfnWndProc = PanelProc;
    panel_class.hIcon = nullptr;
    panel_class.lpszClassName = kPanelClass;

    return RegisterClassExW(&form_class) != 0 && RegisterClassExW(&panel_class) != 0;
}

// The form is made at its size at 96 DPI, where its frame measures as the system draws it; the
// controls' layout then sizes it for the density of its screen.
bool Win32View::CreateForm() {
    RECT frame{0, 0, kClientArea.Width(), kClientArea.Height()};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    form_ = CreateWindowExW(kFormExStyle, kFormClass, Widen(kAppTitle).c_str(), kFormStyle,
                            position_.left, position_.top, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, instance_, this);
    return form_ != nullptr;
}

HWND Win32View::CreateChild(HWND parent, const wchar_t* window_class, std::string_view text,
                            DWORD style, DWORD ex_style, int id, PixelRect layout) {
    HWND child =
        CreateWindowExW(ex_style, window_class, Widen(text).c_str(), style, layout.left, layout.top,
                        layout.Width(), layout.Height(), parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, this);
    if (child != nullptr) placed_.push_back({child, layout});
    return child;
}

// Places every control, the font, the caption's icon and the client area at `dpi`: the one place
// where the layout's pixels at 96 DPI become the screen's.
void Win32View::LayOut(UINT dpi) {
    dpi_ = dpi;
    HFONT font = CreateFontW(-ScaleToDpi(kFontHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    for (const PlacedControl& control : placed_) {
        const PixelRect at = ScaleToDpi(control.layout, dpi);
        SetWindowPos(control.window, nullptr, at.left, at.top, at.Width(), at.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (font != nullptr) {
            SendMessageW(control.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        }
    }
    if (font != nullptr) {
        if (font_ != nullptr) DeleteObject(font_);
        font_ = font;
    }
    SetSmallIcon(dpi);
    SizeClientArea(form_, SizeOf(ScaleToDpi(kClientArea, dpi)));
}

// The window's density may change while it is moved by the program, before it is shown.
void Win32View::FollowWindowDpi() {
    const UINT dpi = DpiOf(form_);
    if (dpi != dpi_) LayOut(dpi);
}

// The caption's icon drawn from the picture of its size, not scaled from the one of 96 DPI.
void Win32View::SetSmallIcon(UINT dpi) {
    auto* icon = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource),
                                               IMAGE_ICON, SystemMetricFor(SM_CXSMICON, dpi),
                                               SystemMetricFor(SM_CYSMICON, dpi), 0));
    if (icon == nullptr) return;
    SendMessageW(form_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    if (small_icon_ != nullptr) DestroyIcon(small_icon_);
    small_icon_ = icon;
}

void Win32View::KeepFormOnScreen() {
    const PixelRect frame = WindowRect(form_);
    const PixelRect on_screen = KeepOnScreen(frame, WorkAreas());
    if (on_screen == frame) return;
    SetWindowPos(form_, nullptr, on_screen.left, on_screen.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    FollowWindowDpi();
}

// Asked before the density changes: the window's size at the new density is its client area
// scaled, in the frame it then has, not the whole window scaled.
LRESULT Win32View::ScaledWindowSize(UINT dpi, SIZE* size) const {
    const std::optional<SIZE> scaled =
        WindowSizeFor(SizeOf(ScaleToDpi(kClientArea, dpi)), kFormStyle, kFormExStyle, dpi);
    if (!scaled) return FALSE;
    *size = *scaled;
    return TRUE;
}

// Moved to a screen of another density (or the density changed): the window takes the place the
// system suggests, so that it stays where the user dragged it, and lays itself out again. The
// message may arrive in the middle of a move the program makes in other units, so the thread
// works in the window's own pixels meanwhile.
void Win32View::OnDpiChanged(HWND window, UINT dpi, const RECT& suggested) {
    const ThreadAwareness own_pixels(AwarenessOf(window));
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut(dpi);
}

// Creation order is the tab order: Edit1, Edit2, Button1, Button2.
void Win32View::CreateControls() {
    const DWORD panel_style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    panel1_ = CreateChild(form_, kPanelClass, "", panel_style, WS_EX_CONTROLPARENT, 0, kPanel1);
    panel2_ = CreateChild(form_, kPanelClass, "", panel_style, WS_EX_CONTROLPARENT, 0, kPanel2);

    CreateChild(panel1_, L"STATIC", kLabelMinLength, kLabelStyle, 0, -1, kLabel1);
    edits_[0] =
        CreateChild(panel1_, L"EDIT", "0.000001", kEditStyle, WS_EX_CLIENTEDGE, kEdit1Id, kEdit1);
    CreateChild(panel1_, L"STATIC", kLabelUnit, kLabelStyle, 0, -1, kLabel2);
    CreateChild(panel1_, L"STATIC", kLabelMaxLength, kLabelStyle, 0, -1, kLabel6);
    edits_[1] = CreateChild(panel1_, L"EDIT", "1", kEditStyle, WS_EX_CLIENTEDGE, kEdit2Id, kEdit2);
    CreateChild(panel1_, L"STATIC", kLabelUnit, kLabelStyle, 0, -1, kLabel7);
    CreateChild(panel1_, L"STATIC", kLabelNote1, kLabelStyle, 0, -1, kLabel3);
    CreateChild(panel1_, L"STATIC", kLabelNote2, kLabelStyle, 0, -1, kLabel4);
    status_ = CreateChild(panel1_, L"STATIC", "LabelM",
                          WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 0, kStatusId, kLabelM);

    button1_ = CreateChild(panel2_, L"BUTTON", kButtonOk, kButtonStyle | BS_DEFPUSHBUTTON, 0, IDOK,
                           kButton1);
    button2_ = CreateChild(panel2_, L"BUTTON", kButtonCancel, kButtonStyle | BS_PUSHBUTTON, 0,
                           IDCANCEL, kButton2);

    for (HWND edit : edits_) {
        SendMessageW(edit, EM_LIMITTEXT, kTypingLimit, 0);
        ImmAssociateContextEx(edit, nullptr, 0);  // no input context: the input method is off
    }
    LayOut(DpiOf(form_));
}

// A focused button is the one Enter presses, as in a dialog box; elsewhere it is OK.
void Win32View::SetDefaultButton(int id) {
    if (id == default_button_) return;
    default_button_ = id;
    SendMessageW(button1_, BM_SETSTYLE, id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    SendMessageW(button2_, BM_SETSTYLE, id == IDCANCEL ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

LRESULT Win32View::ControlColours(HDC dc) const {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, kBackground);
    return reinterpret_cast<LRESULT>(background_);
}

// An exception must not unwind through the system's code that called the window procedure.
void Win32View::Raise(void (DialogEvents::*handler)()) {
    if (events_ == nullptr) return;
    try {
        (events_->*handler)();
    } catch (...) {
        // The handlers save nothing half-way, so there is nothing left to repair here.
    }
}

void Win32View::OnCommand(int id, int code) {
    if (closing_) return;
    if (code == BN_CLICKED && id == IDOK) {
        Raise(&DialogEvents::Button1Click);
    } else if (code == BN_CLICKED && id == IDCANCEL) {
        Raise(&DialogEvents::Button2Click);
    } else if (code == BN_SETFOCUS && (id == IDOK || id == IDCANCEL)) {
        SetDefaultButton(id);
    } else if (code == EN_SETFOCUS) {
        SetDefaultButton(IDOK);
    }
}

LRESULT Win32View::HandleFormMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wparam), HIWORD(wparam));
            return 0;
        case DM_GETDEFID:
            return MAKELRESULT(default_button_, DC_HASDEFID);
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return ControlColours(reinterpret_cast<HDC>(wparam));
        case WM_ACTIVATE:
            if (LOWORD(wparam) == WA_INACTIVE) {
                focus_when_deactivated_ = GetFocus();
            } else if (focus_when_deactivated_ != nullptr && IsWindow(focus_when_deactivated_)) {
                SetFocus(focus_when_deactivated_);
                return 0;
            }
            break;
        case WM_WINDOWPOSCHANGED:
            if (!IsIconic(window)) {
                const POINT origin = UnawareOrigin(window);
                position_ = {origin.x, origin.y};
            }
            break;
        case WM_GETDPISCALEDSIZE:
            return ScaledWindowSize(LOWORD(wparam), reinterpret_cast<SIZE*>(lparam));
        case WM_DPICHANGED:
            OnDpiChanged(window, HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
            return 0;
        case WM_CLOSE:
            if (!closing_) {
                closing_ = true;
                Raise(&DialogEvents::FormClose);
                DestroyWindow(window);
            }
            return 0;
        case WM_NCDESTROY:
            form_ = nullptr;
            PostQuitMessage(0);
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK Win32View::FormProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) AttachView(window, lparam);
    Win32View* view = ViewOf(window);
    if (view == nullptr || view->form_ == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return view->HandleFormMessage(window, message, wparam, lparam);
}

// Panels pass their controls' notifications on to the form and paint in the form's colours.
LRESULT CALLBACK Win32View::PanelProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) AttachView(window, lparam);
    Win32View* view = ViewOf(window);
    if (view != nullptr) {
        switch (message) {
            case WM_COMMAND:
                return SendMessageW(view->form_, message, wparam, lparam);
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORBTN:
                return view->ControlColours(reinterpret_cast<HDC>(wparam));
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void Win32View::SetEditText(EditBox box, std::string_view text) {
    SetWindowTextW(edits_[IndexOf(box)], Widen(text).c_str());
}

std::string Win32View::EditText(EditBox box) const {
    HWND edit = edits_[IndexOf(box)];
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

// Selects the whole text, so that typing replaces it, with the caret at its start, so that a
// text longer than the box shows its beginning.
void Win32View::Focus(EditBox box) {
    HWND edit = edits_[IndexOf(box)];
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(GetWindowTextLengthW(edit)), 0);
}

void Win32View::ShowMessage(std::string_view text) {
    MessageBoxW(form_, Widen(text).c_str(), Widen(kAppTitle).c_str(), MB_OK);
}

void Win32View::SetStatus(std::string_view text) {
    SetWindowTextW(status_, Widen(text).c_str());
    UpdateWindow(status_);
}

WindowPosition Win32View::Position() const {
    return position_;
}

// The place comes in the settings file's units; on the screen it may have to follow a monitor
// of another density, or come back from one no longer attached.
void Win32View::SetPosition(WindowPosition position) {
    position_ = position;
    if (form_ == nullptr) return;
    const auto within_reach = [](int32_t coordinate) {
        return std::clamp(coordinate, -kFarthestCoordinate - 1, kFarthestCoordinate);
    };
    MoveToUnawareOrigin(form_, {within_reach(position.left), within_reach(position.top)});
    FollowWindowDpi();
    KeepFormOnScreen();
}

// The form closes once the current handler has returned, so a click handler never runs on in a
// window that is already gone.
void Win32View::Close() {
    if (form_ != nullptr) PostMessageW(form_, WM_CLOSE, 0, 0);
}

}  // namespace g513::app
