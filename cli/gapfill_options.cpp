// SPDX-License-Identifier: MIT
// The command line of the `gapfill` batch command.
#include "cli/gapfill_options.h"

#include <algorithm>
#include <string_view>

namespace g513 {

const char* const kGapfillSynopsis =
    "usage: gapfill [--min TEXT] [--max TEXT] [--output PATH] [--svg PATH]\n"
    "               [--algorithm indexed|reference] [--layers NAME,...] [--layer-name NAME]\n"
    "               [--stats] [--quiet] FILE\n";

const char* const kGapfillHelp =
    "\n"
    "Fills the gaps at the ends of the lines and arcs of an exchange file with connecting\n"
    "line segments, as the g513 dialog does, and writes the response (the segments as drawing\n"
    "commands) over FILE, or to --output PATH. FILE may also be a DXF drawing: its model\n"
    "space is filled, and the drawing is written back with one LINE per new segment and\n"
    "every other byte as it was.\n"
    "\n"
    "  FILE             the exchange file, as the CAD program writes JWC_TEMP.TXT, or an\n"
    "                   ASCII DXF drawing (R12 to the current version), told by its content\n"
    "  --min TEXT       shortest gap to fill, in the file's own units (default 0.000001)\n"
    "  --max TEXT       longest gap to fill, in the file's own units (default 1); must\n"
    "                   exceed --min. Bounds are positive numbers, as typed in the dialog\n"
    "  --output PATH    write the response to PATH and leave FILE as it is\n"
    "                   (default: the response replaces FILE)\n"
    "  --svg PATH       also draw an SVG picture to check the drawing by: the selection,\n"
    "                   the new segments in red, the ends still open ringed in blue, and\n"
    "                   a title block with the counts and a scale bar\n"
    "  --algorithm indexed|reference\n"
    "                   the search: spatial indexes on every processor (default indexed),\n"
    "                   or the literal search; both write the same bytes\n"
    "  --layers NAME,...\n"
    "                   DXF only: fill and reach the entities of these layers alone\n"
    "  --layer-name NAME\n"
    "                   DXF only: the layer of the new lines (default GAPFILL), added to\n"
    "                   the layer table in red when the drawing lacks it\n"
    "  --stats          print counts (open_ends: the ends still open) and the time of\n"
    "                   each phase (in milliseconds) as 'name: value' lines on standard\n"
    "                   error\n"
    "  --quiet          print nothing but errors: no closing line, no progress line\n"
    "  --help           print this help and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "On a terminal, a run that takes longer than half a second shows its progress on\n"
    "standard error: the phase, how much of it is done and the time so far.\n"
    "An end of a line or an open arc is still open when nothing comes within --min of it:\n"
    "no new segment, and no line, circle or arc other than its own.\n"
    "\n"
    "Exit codes (nothing is written unless the code is 0):\n"
    "  0  the response was written\n"
    "  2  usage error\n"
    "  3  bounds refused, or FILE holds no line or arc to fill\n"
    "  4  FILE cannot be read, or the response or picture cannot be written\n"
    "\n"
    "Examples:\n"
    "  gapfill --min 0.1 --max 5 JWC_TEMP.TXT\n"
    "      fill the gaps from 0.1 to 5 long and write the response over JWC_TEMP.TXT\n"
    "  gapfill --max 2 --output filled.txt --svg gaps.svg drawing.txt\n"
    "      write the response to filled.txt and a picture to gaps.svg; drawing.txt stays\n"
    "  gapfill --max 0.5 --layers WALLS part.dxf\n"
    "      close the gaps up to 0.5 long between the walls of part.dxf, in place\n";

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

// The names of --layers: split at commas, empty ones left out.
std::vector<std::string> LayerList(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const size_t comma = std::min(text.find(','), text.size());
        if (comma > 0) names.emplace_back(text.substr(0, comma));
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    return names;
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

        if (name == "--stats" || name == "--quiet" || name == "--help" || name == "-h" ||
            name == "--version") {
            if (has_inline) {
                error = "option " + name + " takes no value";
                return false;
            }
            if (name == "--stats") options.stats = true;
            if (name == "--quiet") options.quiet = true;
            if (name == "--help" || name == "-h") options.help = true;
            if (name == "--version") options.version = true;
            continue;
        }
        if (name != "--min" && name != "--max" && name != "--output" && name != "--svg" &&
            name != "--algorithm" && name != "--layers" && name != "--layer-name") {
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
        } else if (name == "--layers") {
            options.layers = LayerList(value);
            if (options.layers.empty()) {
                error = "option --layers needs a layer name";
                return false;
            }
        } else if (name == "--layer-name") {
            options.layer_name = value;
            options.layer_name_given = true;
        } else if (!ParseAlgorithm(value, options.algorithm)) {
            error = "unknown algorithm \"" + value + "\" (indexed or reference)";
            return false;
        }
        if ((name == "--output" || name == "--svg") && value.empty()) {
            error = "option " + name + " needs a path";
            return false;
        }
    }
    if (options.help || options.version) return true;
    if (files.size() != 1) {
        error = files.empty() ? "no FILE given" : "more than one FILE given";
        return false;
    }
    options.file = files[0];
    return true;
}

}  // namespace g513
