// SPDX-License-Identifier: MIT
// The command line of the `gapfill` batch command.
#include "cli/gapfill_options.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace g513 {

namespace {

// The match is exact and case-sensitive. On other text `algorithm` keeps its value, so the caller
// can report the error without having changed its options.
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
        // Without a further comma `find` gives npos, which the minimum turns into the size, so the
        // last name runs to the end.
        const size_t comma = std::min(text.find(','), text.size());
        // A comma at position 0 means an empty name, as a leading or doubled comma leaves.
        if (comma > 0) names.emplace_back(text.substr(0, comma));
        // Drops the name and its comma. The last name has no comma, so the count is cut to the
        // size: removing more than the view holds is undefined. "A,,B" gives "A", then nothing for
        // ",B", then "B".
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    return names;
}

// Returns false so that a caller can set the message and leave in one statement. A null `error` is
// accepted and the message is dropped.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// A path option refuses an empty path, which names no file.
bool SetPath(std::string& path, const std::string& value, std::string_view name,
             std::string* error) {
    path = value;
    if (value.empty()) return Fail(error, "option " + std::string(name) + " needs a path");
    return true;
}

// One option of the command line. An option with a value name takes a value, as the next
// argument or after "=", and its setter gets it; a switch takes none. The synopsis shows it on
// line `synopsis_line` (0: not at all); the help lists it with `help`, whose lines after the
// first are indented under the first.
struct OptionSpec {
    std::string_view name;
    std::string_view alias;  // a second name, left out of the synopsis and the help
    // An empty value name is what marks a switch: ParseGapfillArgs then refuses a value, and Usage
    // shows the name alone.
    std::string_view value;
    int synopsis_line;
    // A plain function pointer, so the setters in the table must be lambdas without captures.
    // False ends the parsing, and the setter has filled in `error` by then.
    bool (*set)(GapfillOptions& options, const std::string& value, std::string* error);
    std::string_view help;
};

// A row here is enough to have an option parsed, shown in the synopsis and listed in the help;
// both texts follow the order of the rows. Setters run in command-line order and overwrite, so the
// last use of a repeated option wins.
constexpr OptionSpec kOptions[] = {
    {"--min", "", "TEXT", 1,
     [](GapfillOptions& o, const std::string& v, std::string*) {
         // Kept as typed: nothing is converted or checked here, so text that is no number passes
         // this stage.
         o.min_text = v;
         return true;
     },
     "shortest gap to fill, in the file's own units (default 0.000001)"},
    {"--max", "", "TEXT", 1,
     [](GapfillOptions& o, const std::string& v, std::string*) {
         o.max_text = v;
         return true;
     },
     "longest gap to fill, in the file's own units (default 1); must\n"
     "exceed --min. Bounds are positive numbers, as typed in the dialog"},
    {"--output", "", "PATH", 1,
     [](GapfillOptions& o, const std::string& v, std::string* error) {
         return SetPath(o.output, v, "--output", error);
     },
     "write the response to PATH and leave FILE as it is\n"
     "(default: the response replaces FILE)"},
    {"--svg", "", "PATH", 1,
     [](GapfillOptions& o, const std::string& v, std::string* error) {
         return SetPath(o.svg, v, "--svg", error);
     },
     "also draw an SVG picture to check the drawing by: the selection,\n"
     "the new segments in red, the ends still open ringed in blue, and\n"
     "a title block with the counts and a scale bar"},
    {"--algorithm", "", "indexed|reference", 2,
     [](GapfillOptions& o, const std::string& v, std::string* error) {
         if (ParseAlgorithm(v, o.algorithm)) return true;
         return Fail(error, "unknown algorithm \"" + v + "\" (indexed or reference)");
     },
     "the search: spatial indexes on every processor (default indexed),\n"
     "or the literal search; both write the same bytes"},
    {"--layers", "", "NAME,...", 2,
     [](GapfillOptions& o, const std::string& v, std::string* error) {
         // Replaces the list instead of adding to it: after "--layers A --layers B" only B is
         // left.
         o.layers = LayerList(v);
         // A value such as "," holds no name. It is refused because an empty list stands for all
         // layers.
         if (!o.layers.empty()) return true;
         return Fail(error, "option --layers needs a layer name");
     },
     "DXF only: fill and reach the entities of these layers alone"},
    {"--layer-name", "", "NAME", 2,
     [](GapfillOptions& o, const std::string& v, std::string*) {
         o.layer_name = v;
         // Lets a name that was given be told from the default, even when the text given is
         // GAPFILL itself.
         o.layer_name_given = true;
         return true;
     },
     "DXF only: the layer of the new lines (default GAPFILL), added to\n"
     "the layer table in red when the drawing lacks it"},
    {"--stats", "", "", 3,
     [](GapfillOptions& o, const std::string&, std::string*) {
         o.stats = true;
         return true;
     },
     "print counts (open_ends: the ends still open; ellipse_scans,\n"
     "scans_offering, crossings_won: the indexed search's scans of two\n"
     "ellipses, those with a crossing offered within an arc end's\n"
     "window, and the arc ends that took a crossing) and the time of\n"
     "each phase (in milliseconds) as 'name: value' lines on standard\n"
     "error"},
    {"--quiet", "", "", 3,
     [](GapfillOptions& o, const std::string&, std::string*) {
         o.quiet = true;
         return true;
     },
     "print nothing but errors: no closing line, no progress line"},
    {"--help", "-h", "", 0,
     [](GapfillOptions& o, const std::string&, std::string*) {
         o.help = true;
         return true;
     },
     "print this help and exit"},
    {"--version", "", "", 0,
     [](GapfillOptions& o, const std::string&, std::string*) {
         o.version = true;
         return true;
     },
     "print the version and exit"},
};

// Counted from 0: two blanks of indent, a term of up to 15 characters and at least two blanks
// between the term and its text.
constexpr size_t kHelpColumn = 19;
constexpr std::string_view kSynopsisStart = "usage: gapfill";
// Must not be less than the highest synopsis_line in the table, or the options on the lines beyond
// would not be shown.
constexpr int kSynopsisLines = 3;

// "--name VALUE", or "--name" for a switch.
std::string Usage(const OptionSpec& option) {
    std::string usage(option.name);
    if (!option.value.empty()) usage.append(" ").append(option.value);
    return usage;
}

// One entry of the help: the term, and its text beside it in the help column, or on the next
// lines when the term reaches into the column.
std::string HelpEntry(std::string_view term, std::string_view text) {
    std::string entry = "  " + std::string(term);
    // `entry` already holds the indent. "--output PATH" makes 15 characters, and 15 + 2 fits in
    // 19, so its text stands beside it. "--layer-name NAME" makes 19, and 21 does not fit, so its
    // text starts on the next line.
    if (entry.size() + 2 <= kHelpColumn) {
        entry.resize(kHelpColumn, ' ');
    } else {
        entry.append("\n").append(kHelpColumn, ' ');
    }
    // With `<=` an empty text still gets its line end. After the last line `start` is the size
    // plus 1, which ends the loop; a text that ended in a newline would add a blank line.
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        // The first line needs no indent, as the term or the padding above has already reached the
        // column.
        if (start > 0) entry.append(kHelpColumn, ' ');
        entry.append(text.substr(start, end - start)).append("\n");
        start = end + 1;
    }
    return entry;
}

// Names must match in full; abbreviations are not found. The test for an empty alias keeps an
// empty name from matching the options that have none. The pointer leads into the constant table
// and stays valid.
const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& option : kOptions) {
        if (name == option.name || (!option.alias.empty() && name == option.alias)) return &option;
    }
    return nullptr;
}

// Splits "--name=value" into name and value; other arguments have no inline value.
bool SplitInlineValue(const std::string& arg, std::string& name, std::string& value) {
    const size_t eq = arg.find('=');
    // `rfind` from position 0 tests for the prefix alone, so "-h=x" is not split. On false `name`
    // and `value` are untouched, which the caller relies on. The first "=" divides: "--output=a=b"
    // gives the value "a=b".
    if (arg.rfind("--", 0) != 0 || eq == std::string::npos) return false;
    name = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    return true;
}

}  // namespace

std::string GapfillSynopsis() {
    std::string synopsis;
    for (int line = 1; line <= kSynopsisLines; ++line) {
        // Later lines start with as many blanks as "usage: gapfill" has characters, so that the
        // options line up. Counting lines from 1 leaves out the options marked 0.
        synopsis +=
            line == 1 ? std::string(kSynopsisStart) : std::string(kSynopsisStart.size(), ' ');
        for (const OptionSpec& option : kOptions) {
            if (option.synopsis_line == line) synopsis += " [" + Usage(option) + "]";
        }
        if (line == kSynopsisLines) synopsis += " FILE";
        synopsis += "\n";
    }
    return synopsis;
}

// Starts with a blank line because it is printed after the synopsis, which ends in a newline.
std::string GapfillHelp() {
    std::string help =
        "\n"
        "Fills the gaps at the ends of the lines and arcs of an exchange file with connecting\n"
        "line segments, as the g513 dialog does, and writes the response (the segments as "
        "drawing\n"
        "commands) over FILE, or to --output PATH. FILE may also be a DXF drawing: its model\n"
        "space is filled, and the drawing is written back with one LINE per new segment and\n"
        "every other byte as it was.\n"
        "\n";
    help += HelpEntry("FILE",
                      "the exchange file, as the CAD program writes JWC_TEMP.TXT, or an\n"
                      "ASCII DXF drawing (R12 to the current version), told by its content");
    for (const OptionSpec& option : kOptions) help += HelpEntry(Usage(option), option.help);
    help +=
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
    return help;
}

// Each argument is either set aside as a file or looked up in kOptions and handed to its setter;
// the files are counted at the end. On failure the options set before the bad argument keep their
// new values.
bool ParseGapfillArgs(const std::vector<std::string>& args, GapfillOptions& options,
                      std::string* error) {
    std::vector<std::string> files;
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" count as files, and so does everything after "--",
        // which allows a FILE whose name starts with a dash. The test for empty comes before the
        // look at the first character.
        if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        // Starts as the whole argument, which stays the name when there is no inline value.
        std::string name = arg, value;
        const bool has_inline = SplitInlineValue(arg, name, value);
        const OptionSpec* option = FindOption(name);
        if (!option) return Fail(error, "unknown option " + arg);
        if (option->value.empty()) {
            // Even "--quiet=" is refused, since an inline value may be empty and still count as
            // given.
            if (has_inline) return Fail(error, "option " + name + " takes no value");
        } else if (!has_inline) {
            if (i + 1 >= args.size()) return Fail(error, "option " + name + " needs a value");
            // The next argument is taken whatever it looks like, so "--min -5" passes "-5" on.
            // Advancing `i` keeps it from being read again as an option or a file.
            value = args[++i];
        }
        if (!option->set(options, value, error)) return false;
    }
    // Tested after the loop, so a bad option is an error even beside --help. `file` is not set on
    // this way out.
    if (options.help || options.version) return true;
    if (files.size() != 1) {
        return Fail(error, files.empty() ? "no FILE given" : "more than one FILE given");
    }
    options.file = files[0];
    return true;
}

}  // namespace g513
