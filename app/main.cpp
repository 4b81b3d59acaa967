// SPDX-License-Identifier: MIT
// The program the host starts over the user's selection: one dialog, then the end. It reads no
// command line. On Windows the dialog is a native window, elsewhere it runs on the terminal and
// ends with a line and an exit code that say what happened.
#include <exception>

#include "app/form.h"
#include "platform/platform.h"

#ifdef _WIN32
#include "app/win32_view.h"
#else
#include <csignal>
#include <iostream>

#include "app/terminal_view.h"
#endif

int main() {
    try {
#ifdef _WIN32
        g513::app::Win32View view(GetModuleHandleW(nullptr));
#else
        // A reader that goes away must not end the program before it has saved its settings.
        std::signal(SIGPIPE, SIG_IGN);
        g513::app::TerminalView view(std::cin, std::cout, std::cerr);
#endif
        g513::app::TForm1 form(view, g513::platform::OwnPath());
#ifdef _WIN32
        return view.Run(form);
#else
        view.Run(form);
        return view.ReportEnd(form.Outcome(), form.ExchangeFile());
#endif
    } catch (const std::exception&) {
        return 1;
    }
}
