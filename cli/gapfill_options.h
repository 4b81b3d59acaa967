// SPDX-License-Identifier: MIT
// The command line of the `gapfill` batch command.
#pragma once

#include <string>
#include <vector>

#include "gapfill/pass.h"

namespace g513 {

struct GapfillOptions {
    std::string min_text = "0.000001";  // as a user would type it into the dialog
    std::string max_text = "1";
    std::string file;
    std::string output;  // empty: the response goes over `file`
    std::string svg;     // empty: no picture
    SearchAlgorithm algorithm = SearchAlgorithm::indexed;
    // A DXF drawing only: the layers whose entities are filled and reached (empty: all), and
    // the layer of the new lines.
    std::vector<std::string> layers;
    std::string layer_name = "GAPFILL";
    bool layer_name_given = false;
    bool stats = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// The synopsis, the start of `gapfill --help` and of the message of a usage error.
std::string GapfillSynopsis();
// The rest of `gapfill --help`: what the command does, every option, exit codes, examples.
std::string GapfillHelp();

// Reads the arguments (without the program name). False with `error` (when given) set for an
// unknown option, an option without its value, an unknown algorithm, or not exactly one FILE.
// With --help or --version no FILE is needed. Both the reading and the help come from one table
// of the options.
bool ParseGapfillArgs(const std::vector<std::string>& args, GapfillOptions& options,
                      std::string* error);

}  // namespace g513
