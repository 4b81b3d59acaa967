// SPDX-License-Identifier: MIT
// The dialog probe for the wine test: finds g513's dialog by its caption, hooks
// dialog_probe_hook.dll (beside this program) onto the dialog's thread, has it check the dialog
// there, and prints its report.
//
// Usage: dialog_probe.exe DPI [NEW_DPI]
//   DPI      the density the dialog is expected at
//   NEW_DPI  first move it to a monitor of this density, as a drag would, then check it there
// Exit code: 0 every check passed, 1 a check failed, 2 the probe could not run.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring BesideThisProgram(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring beside(path, length);
    beside.replace(beside.find_last_of(L'\\') + 1, std::wstring::npos, name);
    return beside;
}

int Fail(const char* why) {
    std::fprintf(stderr, "dialog_probe: %s\n", why);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2 || argc > 3) return Fail("usage: dialog_probe.exe DPI [NEW_DPI]");
    const auto dpi = static_cast<WPARAM>(std::wcstoul(argv[1], nullptr, 10));
    const auto new_dpi = static_cast<LPARAM>(argc == 3 ? std::wcstoul(argv[2], nullptr, 10) : 0);

    HWND form = FindWindowW(L"g513.Form", L"g513 - \u9699\u9593\u57cb\u3081");
    if (form == nullptr) return Fail("no dialog of g513 is open");
    HMODULE hook_library = LoadLibraryW(BesideThisProgram(L"dialog_probe_hook.dll").c_str());
    auto* hook_procedure = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void (*)()>(GetProcAddress(hook_library, "DialogProbeHook")));
    if (hook_procedure == nullptr) return Fail("dialog_probe_hook.dll could not be loaded");

    const std::wstring report_path = BesideThisProgram(L"dialog_probe_report.txt");
    DeleteFileW(report_path.c_str());
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, hook_procedure, hook_library,
                                   GetWindowThreadProcessId(form, nullptr));
    if (hook == nullptr) return Fail("the dialog's thread could not be hooked");
    DWORD_PTR ignored = 0;
    const bool answered = SendMessageTimeoutW(form, RegisterWindowMessageW(L"g513.dialog_probe"),
                                              dpi, new_dpi, SMTO_ABORTIFHUNG, 30000, &ignored) != 0;
    UnhookWindowsHookEx(hook);
    if (!answered) return Fail("the dialog did not answer");

    FILE* in = _wfopen(report_path.c_str(), L"rb");
    if (in == nullptr) return Fail("the dialog wrote no report");
    std::string report;
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
        report.append(buffer, read);
    }
    std::fclose(in);
    _setmode(_fileno(stdout), _O_BINARY);  // the report's lines end as written
    std::fputs(report.c_str(), stdout);
    const bool failed =
        report.rfind("FAIL ", 0) == 0 || report.find("\nFAIL ") != std::string::npos;
    return failed ? 1 : 0;
}
