// SPDX-License-Identifier: MIT
// Reading, writing and describing a DXF drawing for the `gapfill` command.
#include "cli/dxf_input.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "dxf/names.h"
#include "dxf/writer.h"
#include "platform/platform.h"
#include "text/conversions.h"

namespace g513 {

namespace {

std::string Where(const std::string& file, const dxf::ReadFailure& failure) {
    if (failure.line == 0) return file + ": " + failure.message;
    return file + ": line " + std::to_string(failure.line) + ": " + failure.message;
}

// The first --layers name that names no layer of the drawing, or "".
std::string UnknownLayer(const GapfillOptions& options, const dxf::Drawing& drawing) {
    for (const std::string& wanted : options.layers) {
        // Wanted and existing names are both turned into keys, so two spellings with the same key
        // count as one layer.
        const std::string key = dxf::NameKey(wanted);
        const bool known =
            std::any_of(drawing.layers.begin(), drawing.layers.end(),
                        [&key](const dxf::LayerInfo& l) { return dxf::NameKey(l.name) == key; });
        if (!known) return wanted;
    }
    return "";
}

// The kinds left out, the most frequent first, and the entities out of the plane.
std::vector<std::pair<std::string, uint64_t>> LeftOut(const dxf::Drawing& drawing) {
    // Sorts a copy, so the drawing keeps its own order, which PrintDxfStats prints.
    std::vector<std::pair<std::string, uint64_t>> kinds = drawing.not_considered;
    // The sort is stable: kinds with equal counts stay in the order the drawing lists them.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // Added after the sort, so it comes last however large its count is.
    if (drawing.out_of_plane > 0)
        kinds.emplace_back("out of the drawing's plane", drawing.out_of_plane);
    return kinds;
}

}  // namespace

DxfOutcome ReadDxfDrawing(const GapfillOptions& options, dxf::FileKind kind,
                          ProgressMeter* progress, TJGdata& JG, DxfRun& run) {
    // Both refusals come before the file is opened for its contents, so run and JG are still
    // untouched.
    if (kind == dxf::FileKind::binary_dxf) {
        return {4, options.file +
                       " is a binary DXF drawing; gapfill reads DXF in its text form "
                       "(save the drawing as ASCII DXF)"};
    }
    if (kind == dxf::FileKind::dwg) {
        return {4, options.file +
                       " is a DWG drawing; gapfill reads DXF (save the drawing as "
                       "ASCII DXF)"};
    }
    // Room for the lines to come, so that they go in without a copy of the drawing: memory
    // that is reserved but never written costs no memory.
    std::error_code no_size;
    // With an error_code this call does not throw; if the size can't be had, only the reservation
    // is skipped, and the read below reports what is wrong with the file.
    const uintmax_t size = std::filesystem::file_size(options.file, no_size);
    // Twice the size plus 1 MiB: a 10 MiB drawing reserves 21 MiB. A reservation that fails
    // throws, and ReadDxfFile turns that into its out-of-memory message.
    if (!no_size) run.bytes.reserve(static_cast<size_t>(size) * 2 + (size_t{1} << 20));
    const platform::ReadResult read = platform::ReadWholeFile(options.file, run.bytes);
    if (read == platform::ReadResult::out_of_memory) {
        return {4, "not enough memory to read " + options.file};
    }
    if (read != platform::ReadResult::ok) {
        return {4, "cannot read " + options.file + ": " + platform::WhyUnreadable(options.file)};
    }
    dxf::ReadOptions read_options;
    read_options.layers = options.layers;
    BeginPhase(progress, WorkPhase::reading, run.bytes.size());
    uint64_t reported = 0;
    if (progress) {
        // The reader passes the bytes done so far, while Advance takes an increment: calls with
        // 4096 and then 10000 advance the meter by 4096 and 5904. The lambda holds a reference to
        // the local count, so these options must not outlive this function.
        read_options.progress = [progress, &reported](uint64_t done, uint64_t) {
            Advance(progress, done - reported);
            reported = done;
        };
    }
    dxf::ReadFailure failure;
    if (!dxf::ReadDxf(run.bytes, read_options, run.drawing, failure)) {
        return {4, Where(options.file, failure)};
    }
    // The layer names are known only once the drawing has been read, so this check can't come
    // earlier.
    const std::string unknown = UnknownLayer(options, run.drawing);
    if (!unknown.empty()) {
        return {2, "--layers: " + options.file + " has no layer \"" + unknown + "\""};
    }
    dxf::Elements& elements = run.drawing.elements;
    // The tables are moved, not copied, so from here on the elements are to be read from JG. The
    // out_of_range count stays in run.drawing for PrintDxfStats.
    JG.EntLine = std::move(elements.lines);
    JG.EntCirc = std::move(elements.circles);
    JG.EntArc = std::move(elements.arcs);
    return {};
}

// Needs the bytes and the drawing that one ReadDxfDrawing call left in run. WriteStep puts the
// result in place of the pass's own count, so the closing line counts only the segments that went
// into the file.
int32_t AddDxfSegments(DxfRun& run, const GapfillOptions& options, const CandidateList& written) {
    std::vector<dxf::LineSegment> segments;
    segments.reserve(written.size());
    for (const T2pField& s : written) {
        // Only a segment of finite coordinates is a line a program can read.
        if (std::isfinite(s.x1) && std::isfinite(s.y1) && std::isfinite(s.x2) &&
            std::isfinite(s.y2)) {
            segments.push_back({s.x1, s.y1, s.x2, s.y2});
        }
    }
    dxf::AddSegments(run.bytes, run.drawing, segments, options.layer_name);
    return static_cast<int32_t>(segments.size());
}

void PrintDxfStats(std::ostream& err, const dxf::Drawing& drawing) {
    err << "dxf_version: " << (drawing.version.empty() ? "none" : drawing.version) << "\n";
    // Zero prints as unitless, a positive code as its unit name or, lacking one, as the number
    // itself; a negative value prints no units line.
    if (drawing.insunits == 0) err << "units: unitless\n";
    if (drawing.insunits > 0) {
        const std::string units = DrawingUnits(drawing);
        err << "units: " << (units.empty() ? std::to_string(drawing.insunits) : units) << "\n";
    }
    // This sum leaves out the entities out of the plane, which get their own figure below.
    // NotConsideredClause adds them in: 9 SPLINE, 3 HATCH and 2 out of the plane give 12 here and
    // 14 there.
    uint64_t not_considered = 0;
    for (const auto& [kind, count] : drawing.not_considered) not_considered += count;
    err << "not_considered: " << not_considered << "\n";
    for (const auto& [kind, count] : drawing.not_considered) {
        err << "not_considered_" << kind << ": " << count << "\n";
    }
    err << "out_of_plane: " << drawing.out_of_plane << "\n"
        << "hidden: " << drawing.hidden << "\n"
        << "outside_layers: " << drawing.outside_layers << "\n"
        << "out_of_range: " << drawing.elements.out_of_range << "\n";
}

std::string NotConsideredClause(const dxf::Drawing& drawing) {
    const auto kinds = LeftOut(drawing);
    if (kinds.empty()) return "";
    uint64_t total = 0;
    std::string list;
    for (const auto& [kind, count] : kinds) {
        total += count;
        list += (list.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    }
    return "; " + std::to_string(total) + (total == 1 ? " entity" : " entities") +
           " not considered: " + list;
}

std::string DrawingUnits(const dxf::Drawing& drawing) {
    return drawing.insunits > 0 ? std::string(dxf::UnitName(drawing.insunits)) : "";
}

}  // namespace g513
