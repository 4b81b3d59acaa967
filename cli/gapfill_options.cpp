// The command line of the `gapfill` batch command.
#include "cli/gapfill_options.h"

#include <string_view>

namespace g513 {

const char* const kGapfillUsage =
    "usage: gapfill [--min TEXT] [--max TEXT] [--output PATH] [--svg PATH]\n"
    "               [--algorithm indexed|reference] [--stats] [--quiet] FILE\n";

namespace {

bool ParseAlgorithm(std::string_view text, SearchAlgorithm& algorithm) {
    if (text == "indexed") {
        algorithm = SearchAlgorithm::indexed;
    } else if (text == "reference") {
        algorithm = SearchAlgorithm::reference;
    } else {
        return false;
    }
    return true;
}

// Splits "--name=value" into name and value; other arguments have no inline value.
bool SplitInlineValue(const std::string& arg, std::string& name, std::string& value) {
    const size_t eq = arg.find('=');
    if (arg.rfind("--", 0) != 0 || eq == std::string::npos) return false;
    name = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    return true;
}

}  // namespace

bool ParseGapfillArgs(const std::vector<std::string>& args, GapfillOptions& options,
                      std::string& error) {
    std::vector<std::string> files;
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        std::string name = arg, value;
        const bool has_inline = SplitInlineValue(arg, name, value);

        if (name == "--stats" || name == "--quiet" || name == "--help" || name == "-h") {
            if (has_inline) {
                error = "option " + name + " takes no value";
                return false;
            }
            if (name == "--stats") options.stats = true;
            if (name == "--quiet") options.quiet = true;
            if (name == "--help" || name == "-h") options.help = true;
            continue;
        }
        if (name != "--min" && name != "--max" && name != "--output" && name != "--svg" &&
            name != "--algorithm") {
            error = "unknown option " + arg;
            return false;
        }
        if (!has_inline) {
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (name == "--min") {
            options.min_text = value;
        } else if (name == "--max") {
            options.max_text = value;
        } else if (name == "--output") {
            options.output = value;
        } else if (name == "--svg") {
            options.svg = value;
        } else if (!ParseAlgorithm(value, options.algorithm)) {
            error = "unknown algorithm \"" + value + "\" (indexed or reference)";
            return false;
        }
        if ((name == "--output" || name == "--svg") && value.empty()) {
            error = "option " + name + " needs a path";
            return false;
        }
    }
    if (options.help) return true;
    if (files.size() != 1) {
        error = files.empty() ? "no FILE given" : "more than one FILE given";
        return false;
    }
    options.file = files[0];
    return true;
}

}  // namespace g513
