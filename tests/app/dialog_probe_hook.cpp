// SPDX-License-Identifier: MIT
// The half of the dialog probe that runs inside g513.exe: dialog_probe.exe hooks it onto the
// dialog's thread, so that the controls' own fonts can measure their texts. Asked through the
// registered message "g513.dialog_probe" (wParam: the density the dialog is expected at; lParam:
// 0, or a density to move the dialog to first, as the system does when it is dragged onto a
// monitor of that density), it checks the dialog against its layout at 96 DPI and writes what it
// found, one line per window, into dialog_probe_report.txt beside this library. A line that
// begins with FAIL is a fault.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

HMODULE self = nullptr;

// The dialog as its description draws it at 96 DPI: every window in its parent, in creation order
// (the order the system keeps siblings in).
struct Expected {
    const char* name;
    const wchar_t* window_class;
    int left, top, width, height;
    bool measure_text;  // labels and buttons: their whole text must fit
};

const std::vector<Expected> kFormChildren = {
    {"Panel1", L"g513.Panel", 0, 0, 310, 127, false},
    {"Panel2", L"g513.Panel", 0, 127, 310, 41, false},
};
const std::vector<Expected> kPanel1Children = {
    {"Label1", L"Static", 8, 12, 143, 16, true},  {"Edit1", L"Edit", 160, 8, 81, 24, false},
    {"Label2", L"Static", 247, 12, 52, 16, true}, {"Label6", L"Static", 8, 42, 143, 16, true},
    {"Edit2", L"Edit", 160, 38, 81, 24, false},   {"Label7", L"Static", 247, 42, 52, 16, true},
    {"Label3", L"Static", 8, 72, 274, 16, true},  {"Label4", L"Static", 24, 88, 125, 16, true},
    {"LabelM", L"Static", 1, 110, 308, 16, true},
};
const std::vector<Expected> kPanel2Children = {
    {"Button1", L"Button", 4, 4, 85, 35, true},
    {"Button2", L"Button", 100, 4, 130, 35, true},
};
constexpr int kClientWidth = 310;
constexpr int kClientHeight = 168;
constexpr int kFontHeight = 13;

struct Report {
    std::string text;
    int failures = 0;

    void Line(bool ok, const std::string& line) {
        if (!ok) ++failures;
        text += (ok ? "ok   " : "FAIL ") + line + "\n";
    }
};

std::string Narrow(const std::wstring& text) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), length, nullptr, nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

double Scaled(int length, UINT dpi) {
    return length * static_cast<double>(dpi) / 96.0;
}

bool Near(int actual, double exact) {
    return std::fabs(actual - exact) <= 1.0;
}

std::string Format(const char* format, auto... values) {
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// The text as the control draws it (a button's & marks the next letter and takes no room).
SIZE TextExtent(HWND control, const std::wstring& text, bool prefix) {
    HDC dc = GetDC(control);
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(dc, font);
    RECT extent{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &extent,
              DT_CALCRECT | DT_SINGLELINE | (prefix ? 0 : DT_NOPREFIX));
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return {extent.right - extent.left, extent.bottom - extent.top};
}

void CheckFont(Report& report, const char* name, HWND control, UINT dpi) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW logical{};
    if (font == nullptr || GetObjectW(font, sizeof logical, &logical) == 0) {
        report.Line(false, Format("%s: no font of its own", name));
        return;
    }
    const double exact = Scaled(kFontHeight, dpi);
    const bool ok = Near(-logical.lfHeight, exact) && std::wstring(logical.lfFaceName) == L"Tahoma";
    report.Line(ok, Format("%s: font %s %ld px high (exact %.2f)", name,
                           Narrow(logical.lfFaceName).c_str(), -logical.lfHeight, exact));
}

// Each child of `parent` against its description, in order.
void CheckChildren(Report& report, HWND parent, const std::vector<Expected>& expected, UINT dpi,
                   std::vector<HWND>* found = nullptr) {
    HWND child = GetWindow(parent, GW_CHILD);
    for (const Expected& e : expected) {
        if (child == nullptr) {
            report.Line(false, Format("%s: missing", e.name));
            continue;
        }
        if (found != nullptr) found->push_back(child);
        const std::wstring window_class = ClassOf(child);
        if (CompareStringOrdinal(window_class.c_str(), -1, e.window_class, -1, TRUE) !=
            CSTR_EQUAL) {
            report.Line(false,
                        Format("%s: a %s window where a %s was expected", e.name,
                               Narrow(window_class).c_str(), Narrow(e.window_class).c_str()));
        }
        RECT at;
        GetWindowRect(child, &at);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&at), 2);
        const double left = Scaled(e.left, dpi), top = Scaled(e.top, dpi);
        const double right = Scaled(e.left + e.width, dpi), bottom = Scaled(e.top + e.height, dpi);
        report.Line(Near(at.left, left) && Near(at.top, top) && Near(at.right, right) &&
                        Near(at.bottom, bottom),
                    Format("%s: at %ld,%ld to %ld,%ld (exact %.2f,%.2f to %.2f,%.2f)", e.name,
                           at.left, at.top, at.right, at.bottom, left, top, right, bottom));
        if (e.measure_text) {
            CheckFont(report, e.name, child, dpi);
            const std::wstring text = TextOf(child);
            RECT client;
            GetClientRect(child, &client);
            const SIZE extent = TextExtent(child, text, window_class == L"Button");
            report.Line(
                extent.cx <= client.right && extent.cy <= client.bottom,
                Format("%s: text \"%s\" %ld x %ld in %ld x %ld", e.name, Narrow(text).c_str(),
                       extent.cx, extent.cy, client.right, client.bottom));
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
}

void CheckDialog(Report& report, HWND form, UINT dpi) {
    RECT client;
    GetClientRect(form, &client);
    const double width = Scaled(kClientWidth, dpi), height = Scaled(kClientHeight, dpi);
    report.Line(Near(client.right, width) && Near(client.bottom, height),
                Format("form at %u DPI: client area %ld x %ld (exact %.2f x %.2f)", dpi,
                       client.right, client.bottom, width, height));
    std::vector<HWND> panels;
    CheckChildren(report, form, kFormChildren, dpi, &panels);
    if (panels.size() == 2) {
        CheckChildren(report, panels[0], kPanel1Children, dpi);
        CheckChildren(report, panels[1], kPanel2Children, dpi);
    }
}

// What the system does when the dialog is dragged onto a monitor of `dpi`: asks the size it wants
// there, then tells it the new density with the rectangle it suggests.
void MoveToDensity(Report& report, HWND form, UINT from_dpi, UINT dpi) {
    RECT frame;
    GetWindowRect(form, &frame);
    const int from = static_cast<int>(from_dpi), to = static_cast<int>(dpi);
    SIZE size{MulDiv(frame.right - frame.left, to, from),
              MulDiv(frame.bottom - frame.top, to, from)};
    const bool asked =
        SendMessageW(form, WM_GETDPISCALEDSIZE, dpi, reinterpret_cast<LPARAM>(&size)) != 0;
    report.Line(asked,
                Format("moved to %u DPI: the dialog asks for %ld x %ld", dpi, size.cx, size.cy));
    RECT suggested{frame.left + 40, frame.top + 30, frame.left + 40 + size.cx,
                   frame.top + 30 + size.cy};
    SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RECT now;
    GetWindowRect(form, &now);
    report.Line(now.left == suggested.left && now.top == suggested.top,
                Format("moved to %u DPI: the dialog at %ld,%ld where %ld,%ld was suggested", dpi,
                       now.left, now.top, suggested.left, suggested.top));
}

void Probe(HWND form, UINT expected_dpi, UINT new_dpi) {
    Report report;
    // Version 2 where the system knows it; older systems (and wine 8) take version 1 from the
    // manifest's list.
    const bool knows_v2 = IsValidDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const DPI_AWARENESS_CONTEXT wanted = knows_v2 ? DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
                                                  : DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE;
    report.Line(
        AreDpiAwarenessContextsEqual(GetWindowDpiAwarenessContext(form), wanted),
        Format("the dialog is aware of each monitor's density (version %d)", knows_v2 ? 2 : 1));
    if (new_dpi == 0) {
        const UINT dpi = GetDpiForWindow(form);
        report.Line(dpi == expected_dpi, Format("the dialog's screen is at %u DPI", dpi));
        RECT frame;
        GetWindowRect(form, &frame);
        report.Line(true, Format("window at %ld %ld size %ld %ld", frame.left, frame.top,
                                 frame.right - frame.left, frame.bottom - frame.top));
        CheckDialog(report, form, expected_dpi);
    } else {
        MoveToDensity(report, form, expected_dpi, new_dpi);
        CheckDialog(report, form, new_dpi);
    }
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring report_path(path, length);
    report_path.replace(report_path.find_last_of(L'\\') + 1, std::wstring::npos,
                        L"dialog_probe_report.txt");
    if (FILE* out = _wfopen(report_path.c_str(), L"wb")) {
        std::fputs(report.text.c_str(), out);
        std::fclose(out);
    }
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) LRESULT CALLBACK
    DialogProbeHook(int code, WPARAM wparam, LPARAM lparam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
    static const UINT probe_message = RegisterWindowMessageW(L"g513.dialog_probe");
    if (code == HC_ACTION && sent->message == probe_message) {
        Probe(sent->hwnd, static_cast<UINT>(sent->wParam), static_cast<UINT>(sent->lParam));
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}
