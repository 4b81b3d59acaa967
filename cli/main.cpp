// SPDX-License-Identifier: MIT
// Entry point of the `gapfill` batch command.
#include <iostream>

#include "cli/gapfill_main.h"
#include "platform/platform.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
    return g513::RunGapfill(g513::platform::CommandLineArguments(argc, argv), std::cout, std::cerr,
                            {g513::platform::StandardErrorIsTerminal(), {}});
}
