// SPDX-License-Identifier: MIT
// The Windows dialog. It is an ordinary top-level window whose keyboard handling (Tab, Enter,
// Escape, Alt mnemonics) comes from IsDialogMessage; the panels are control parents, so the tab
// order runs through both of them. Texts cross the window boundary as wide strings.
#include "app/win32_view.h"

#include <commctrl.h>
#include <imm.h>

#include <string>

#include "app/dialog_texts.h"

namespace g513::app {
namespace {

constexpr wchar_t kFormClass[] = L"g513.Form";
constexpr wchar_t kPanelClass[] = L"g513.Panel";
constexpr int kIconResource = 1;

constexpr int kClientWidth = 310;
constexpr int kClientHeight = 168;
constexpr int kPanel2Height = 41;
constexpr COLORREF kBackground = RGB(192, 220, 192);
constexpr int kFontHeight = 13;
constexpr int kTypingLimit = 8;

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
    small_icon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource),
                                                IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                GetSystemMetrics(SM_CYSMICON), 0));

    WNDCLASSEXW form_class{};
    form_class.cbSize = sizeof(form_class);
    form_class.lpfnWndProc = FormProc;
    form_class.hInstance = instance_;
    form_class.hIcon = icon_;
    form_class.hIconSm = small_icon_;
    form_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form_class.hbrBackground = background_;
    form_class.lpszClassName = kFormClass;

    WNDCLASSEXW panel_class = form_class;
    panel_class.lpfnWndProc = PanelProc;
    panel_class.hIcon = nullptr;
    panel_class.hIconSm = nullptr;
    panel_class.lpszClassName = kPanelClass;

    return RegisterClassExW(&form_class) != 0 && RegisterClassExW(&panel_class) != 0;
}

bool Win32View::CreateForm() {
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    form_ = CreateWindowExW(kFormExStyle, kFormClass, Widen(kAppTitle).c_str(), kFormStyle,
                            position_.left, position_.top, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, instance_, this);
    if (form_ == nullptr) return false;
    font_ = CreateFontW(-kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    return true;
}

HWND Win32View::CreateChild(HWND parent, const wchar_t* window_class, std::string_view text,
                            DWORD style, DWORD ex_style, int id, int left, int top, int width,
                            int height) {
    HWND child = CreateWindowExW(
        ex_style, window_class, Widen(text).c_str(), style, left, top, width, height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, this);
    if (child != nullptr) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return child;
}

// Creation order is the tab order: Edit1, Edit2, Button1, Button2.
void Win32View::CreateControls() {
    const DWORD panel_style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    const int panel1_height = kClientHeight - kPanel2Height;
    panel1_ = CreateChild(form_, kPanelClass, "", panel_style, WS_EX_CONTROLPARENT, 0, 0, 0,
                          kClientWidth, panel1_height);
    panel2_ = CreateChild(form_, kPanelClass, "", panel_style, WS_EX_CONTROLPARENT, 0, 0,
                          panel1_height, kClientWidth, kPanel2Height);

    CreateChild(panel1_, L"STATIC", kLabelMinLength, kLabelStyle, 0, -1, 8, 12, 143, 16);
    edits_[0] = CreateChild(panel1_, L"EDIT", "0.000001", kEditStyle, WS_EX_CLIENTEDGE, kEdit1Id,
                            160, 8, 81, 24);
    CreateChild(panel1_, L"STATIC", kLabelUnit, kLabelStyle, 0, -1, 247, 12, 52, 16);
    CreateChild(panel1_, L"STATIC", kLabelMaxLength, kLabelStyle, 0, -1, 8, 42, 143, 16);
    edits_[1] =
        CreateChild(panel1_, L"EDIT", "1", kEditStyle, WS_EX_CLIENTEDGE, kEdit2Id, 160, 38, 81, 24);
    CreateChild(panel1_, L"STATIC", kLabelUnit, kLabelStyle, 0, -1, 247, 42, 52, 16);
    CreateChild(panel1_, L"STATIC", kLabelNote1, kLabelStyle, 0, -1, 8, 72, 274, 16);
    CreateChild(panel1_, L"STATIC", kLabelNote2, kLabelStyle, 0, -1, 24, 88, 125, 16);
    status_ =
        CreateChild(panel1_, L"STATIC", "LabelM", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX,
                    0, kStatusId, 1, 110, 308, 16);

    button1_ = CreateChild(panel2_, L"BUTTON", kButtonOk, kButtonStyle | BS_DEFPUSHBUTTON, 0, IDOK,
                           4, 4, 85, 35);
    button2_ = CreateChild(panel2_, L"BUTTON", kButtonCancel, kButtonStyle | BS_PUSHBUTTON, 0,
                           IDCANCEL, 100, 4, 130, 35);

    for (HWND edit : edits_) {
        SendMessageW(edit, EM_LIMITTEXT, kTypingLimit, 0);
        ImmAssociateContextEx(edit, nullptr, 0);  // no input context: the input method is off
    }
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
                RECT frame;
                GetWindowRect(window, &frame);
                position_ = {frame.left, frame.top};
            }
            break;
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

void Win32View::SetPosition(WindowPosition position) {
    position_ = position;
    if (form_ != nullptr) {
        SetWindowPos(form_, nullptr, position.left, position.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The form closes once the current handler has returned, so a click handler never runs on in a
// window that is already gone.
void Win32View::Close() {
    if (form_ != nullptr) PostMessageW(form_, WM_CLOSE, 0, 0);
}

}  // namespace g513::app
