// SPDX-License-Identifier: MIT
// Fuzz harness for the whole gap-filling pass. The input's first line holds the two bounds as a
// user would type them ("0.1 1"); the rest is the exchange file. When the dialog would run the
// pass (valid bounds, a line or an arc), it runs once with the reference search and once with the
// indexed one, and the two saved responses must be the same bytes.
#include <cmath>
#include <string>

#include "exchange/jgdata.h"
#include "gapfill/pass.h"
#include "harness.h"
#include "text/conversions.h"

namespace {

using g513::fuzz::Require;

struct Bounds {
    double ll1 = 0, ll2 = 0;
};

// The dialog's checks: both bounds by their absolute value, neither below 1e-10 and the
// longest gap above the shortest.
bool ReadBounds(std::string_view line, Bounds& bounds) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    bounds.ll1 = std::fabs(g513::TextToReal(line.substr(0, blank)));
    bounds.ll2 = std::fabs(g513::TextToReal(line.substr(blank + 1)));
    return bounds.ll1 >= 1e-10 && bounds.ll2 >= 1e-10 && bounds.ll2 - 1e-10 > bounds.ll1;
}

struct Run {
    g513::PassReport report;
    std::string response;
};

Run RunPass(const std::string& exchange, const Bounds& bounds, g513::SearchAlgorithm algorithm,
            const std::string& response_path) {
    g513::TJGdata jg;
    jg.OpenTempFile(exchange);
    jg.S_Init();
    g513::CandidateList sl;
    Run run;
    run.report = g513::RunGapFillPass(
        jg, {bounds.ll1, bounds.ll2}, sl, response_path, [](const g513::HandOverStatus&) {},
        algorithm);
    Require(run.report.saved, "the response was not saved");
    run.response = g513::fuzz::ReadScratchFile(response_path);
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input = g513::fuzz::AsText(data, size);
    const std::size_t lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos) return 0;
    Bounds bounds;
    if (!ReadBounds(input.substr(0, lineEnd), bounds)) return 0;

    const std::string exchange = g513::fuzz::ScratchPath("JWC_TEMP.TXT");
    g513::fuzz::WriteScratchFile(exchange, input.substr(lineEnd + 1));
    {
        g513::TJGdata jg;
        jg.OpenTempFile(exchange);
        if (jg.EntLineN() == 0 && jg.EntArcN() == 0) return 0;
    }
    const Run reference = RunPass(exchange, bounds, g513::SearchAlgorithm::reference,
                                  g513::fuzz::ScratchPath("reference.txt"));
    const Run indexed = RunPass(exchange, bounds, g513::SearchAlgorithm::indexed,
                                g513::fuzz::ScratchPath("indexed.txt"));
    Require(reference.response == indexed.response,
            "the reference and the indexed search give different responses");
    Require(reference.report.written == indexed.report.written,
            "the searches report different numbers of written segments");
    return 0;
}
