// SPDX-License-Identifier: MIT
// The gap-filling pass: header commands; the search of every end; the hand-over of the targets
// to the candidate list in the literal order, with its progress and the count; the
// containment filter; the line commands and the save.
#include "gapfill/pass.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "gapfill/candidates/hand_over.h"
#include "gapfill/search/gap_search.h"

namespace g513 {

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Show(const StatusSink& status, const HandOverStatus& counts) {
    if (status) status(counts);
}

// Progress is shown after the 1st, 51st, 101st ... hit, not at every one.
bool IsProgressHit(int32_t hits) {
    return hits % 50 == 1;
}

// How many candidates the writing of the line commands reports at a time.
constexpr size_t kCandidatesPerStep = 4096;

void AppendHeader(TJGdata& JG) {
    JG.SendMem("bz");
    JG.S_LGrp(JG.CurLGrp);
    JG.S_Lay(JG.CurLay);
    JG.S_Col(JG.CurCol, 0);
    JG.S_Ltp(JG.CurLtp, 0);
    JG.S_Wid(JG.CurWid);
}

}  // namespace

PassReport BuildGapFillResponse(TJGdata& JG, GapBounds bounds, CandidateList& candidate_list,
                                const StatusSink& status, SearchAlgorithm algorithm,
                                CandidateList* written, ProgressMeter* progress) {
    PassReport report;
    const ElementTables tables{JG.EntLine, JG.EntCirc, JG.EntArc};
    const auto line_count = static_cast<int32_t>(tables.lines.size());
    const auto arc_count = static_cast<int32_t>(tables.arcs.size());
    report.lines = line_count;
    report.circles = static_cast<int32_t>(tables.circles.size());
    report.arcs = arc_count;

    AppendHeader(JG);

    // Search every end: the targets per end, handed over to the candidate list in the literal
    // order, the lines' while the arcs' ends are still being searched. The search's indexes go
    // once it is done, so that a run's peak memory is the larger of theirs and the candidate
    // list's, not their sum.
    const auto search_start = Clock::now();
    Candidates candidates(algorithm, candidate_list);
    int32_t line_hits = 0;
    ScanCounts scans;
    const EndTargets targets =
        MakeGapSearch(algorithm, tables, bounds, progress)
            ->SearchEveryEnd(
                [&](const EndTargets& found) {
                    candidates.Reserve(candidate_list.size() + found.LineEndCount());
                    line_hits =
                        HandOverLineEnds(found, tables.lines, candidates, [&](int32_t hits) {
                            if (IsProgressHit(hits)) {
                                Show(status, {HandOverStatus::Stage::lines, hits, line_count});
                            }
                        });
                },
                &scans);
    if (algorithm == SearchAlgorithm::indexed) report.scans = scans;
    candidates.Reserve(candidate_list.size() + (targets.Count() - targets.LineEndCount()));
    const int32_t arc_hits = HandOverArcEnds(targets, tables.arcs, candidates, [&](int32_t hits) {
        if (IsProgressHit(hits)) Show(status, {HandOverStatus::Stage::arcs, hits, arc_count});
    });
    report.hits = line_hits + arc_hits;
    Show(status, {HandOverStatus::Stage::done, report.hits, 0});
    report.search_ms = MillisecondsSince(search_start);
    report.candidates = static_cast<int32_t>(candidate_list.size());

    // Filter.
    const auto filter_start = Clock::now();
    BeginPhase(progress, WorkPhase::filtering, 0);
    const std::vector<bool> keep = UncontainedCandidates(algorithm, candidate_list);
    report.filter_ms = MillisecondsSince(filter_start);

    // Write the line commands of the candidates kept.
    const auto write_start = Clock::now();
    const auto kept = static_cast<size_t>(std::count(keep.begin(), keep.end(), true));
    JG.t_Mem.reserve(kept, kept * TJGdata::kLineCommandMax);
    BeginPhase(progress, WorkPhase::responding, candidate_list.size());
    for (size_t k = 0; k < candidate_list.size(); ++k) {
        if (k % kCandidatesPerStep == kCandidatesPerStep - 1) Advance(progress, kCandidatesPerStep);
        if (!keep[k]) continue;
        const T2pField& c = candidate_list[k];
        const int32_t before = JG.t_MemN();
        JG.S_Line(c.x1, c.y1, c.x2, c.y2);
        if (JG.t_MemN() == before) continue;  // too short to be sent
        ++report.written;
        if (written) written->push_back(c);
    }
    report.write_ms = MillisecondsSince(write_start);
    return report;
}

PassReport RunGapFillPass(TJGdata& JG, GapBounds bounds, CandidateList& candidate_list,
                          std::string_view response_path, const StatusSink& status,
                          SearchAlgorithm algorithm) {
    PassReport report;
    try {
        report = BuildGapFillResponse(JG, bounds, candidate_list, status, algorithm);
    } catch (const std::exception&) {
        // Only a drawing too large for memory or for the pass's tables gets here; the exchange
        // file is left as it was.
        report.saved = false;
        report.save_error = "not enough memory to fill the gaps";
        return report;
    }
    const auto save_start = Clock::now();
    report.saved = JG.SaveTempFile(response_path, &report.save_error);
    report.write_ms += MillisecondsSince(save_start);
    return report;
}

}  // namespace g513
