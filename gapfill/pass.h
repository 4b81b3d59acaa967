// SPDX-License-Identifier: MIT
// The gap-filling pass: header commands, the searches from every line end and arc end, the
// containment filter and the line commands, saved as the response. The pass talks to its owner
// (the dialog, the terminal dialog or the batch command) only through its arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/jgdata.h"
#include "gapfill/gap_types.h"
#include "gapfill/progress.h"

namespace g513 {

// How far the hand-over of the targets has come, for the owner to word and show at once: during
// `lines` (or `arcs`), `hits` ends handed over so far of the `total` lines (or arcs); at `done`,
// the hits of the whole pass.
struct HandOverStatus {
    enum class Stage { lines, arcs, done };
    Stage stage = Stage::done;
    int32_t hits = 0;
    int32_t total = 0;  // 0 at done
    bool operator==(const HandOverStatus&) const = default;
};

using StatusSink = std::function<void(const HandOverStatus&)>;

struct PassReport {
    int32_t lines = 0, circles = 0, arcs = 0;
    int32_t hits = 0;        // line hits plus arc hits
    int32_t candidates = 0;  // entries of the candidate list before the filter
    int32_t written = 0;     // line commands appended
    double search_ms = 0, filter_ms = 0, write_ms = 0;
    std::optional<ScanCounts> scans;  // where the search counts its ellipse scans
    bool saved = false;
    std::string save_error;
};

// The pass without its save over the drawing `JG`, filling the gaps within `bounds`: afterwards
// the response is complete in JG's command buffer, `candidate_list` holds every candidate found
// (it must be empty before) and `written` (when given) holds those that became line commands, in
// their order. For a
// caller that must do more before anything reaches the disk. Its phases from indexing to
// writing the line commands go to `progress` (when given). Throws std::bad_alloc when memory
// runs out, and std::length_error when the drawing is too large for the pass's tables (more ends
// than the slots of their targets hold): both mean a drawing too large to fill here, and the
// caller says so; nothing else is thrown.
PassReport BuildGapFillResponse(TJGdata& JG, GapBounds bounds, CandidateList& candidate_list,
                                const StatusSink& status, SearchAlgorithm algorithm,
                                CandidateList* written = nullptr,
                                ProgressMeter* progress = nullptr);

// Runs the pass on `JG` (read and reset by S_Init) within `bounds` and saves the response over
// `response_path`. `candidate_list` must be empty; it holds the candidates afterwards.
// Throws nothing: should the pass fail, nothing is saved and `save_error` says why.
PassReport RunGapFillPass(TJGdata& JG, GapBounds bounds, CandidateList& candidate_list,
                          std::string_view response_path, const StatusSink& status,
                          SearchAlgorithm algorithm);

}  // namespace g513
