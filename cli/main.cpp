// Entry point of the `gapfill` batch command.
#include <iostream>
#include <string>
#include <vector>

#include "cli/gapfill_main.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return g513::RunGapfill(args, std::cout, std::cerr);
}
