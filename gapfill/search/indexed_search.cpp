// SPDX-License-Identifier: MIT
// The driver of the indexed search: the ends of the lines in the index's order, those at one
// place together where a tree holds the line ends, then the ends of the arcs in the order of
// their centres, each table in chunks on every hardware thread, every target recorded under its
// end's number.
#include "gapfill/search/indexed_search.h"

#include <vector>

#include "gapfill/element_geometry.h"
#include "gapfill/end_ref.h"
#include "gapfill/parallel_chunks.h"
#include "gapfill/search/arc_search_order.h"
#include "gapfill/search/line_end_order.h"
#include "platform/platform.h"

namespace g513 {

// Chunks of a few hundred ends keep the threads busy to the end and each thread's searches
// close together in the index.
constexpr size_t kEndsPerChunk = 256;
constexpr size_t kLinesAhead = 8;

void IndexedSearch::SearchAllLineEnds(EndTargets& targets) const {
    // A grid bounds every search by the points of a few cells. A tree does not, where thousands
    // of ends at one place all see the same targets: there the ends at one place are searched
    // together, and the search order brings them next to each other.
    const bool together = !index_.line_ends().grid;
    const std::vector<PointTree::Item>& indexed = index_.line_ends().items();
    const std::vector<uint32_t> order = LineEndSearchOrder(indexed, tables_.lines, together);
    // Without curves to cross, the ends the index holds are searched from its own copy of their
    // places, which it keeps in this order, instead of from the line table, read at random.
    const bool lines_alone = !index_.HasCurves();
    const int workers = WorkerCount(order.size(), kEndsPerChunk);
    std::vector<EndSearcher::CrossingCache> caches(
        workers, EndSearcher::CrossingCache(searcher_.CurveCount()));
    ParallelChunks(workers, order.size(), kEndsPerChunk, [&](int w, size_t begin, size_t end) {
        size_t i = begin;
        // A run of ends at one place is searched by the chunk it begins in.
        if (together && i > 0) i = EndOfPlace(order, i - 1, end, tables_.lines);
        while (i < end) {
            // The index's order visits the line table and the targets' slots at random; asking
            // for them some searches ahead lets their memory arrive while the searches before
            // run.
            if (i + kLinesAhead < end) {
                if (!lines_alone) {
                    platform::PrefetchForReading(
                        &tables_.lines[EndRefOf(order[i + kLinesAhead]).element]);
                }
                targets.ExpectRecord(order[i + kLinesAhead]);
            }
            const size_t next =
                together ? EndOfPlace(order, i, order.size(), tables_.lines) : i + 1;
            if (next - i > 1) {
                searcher_.SearchLineEndsAtOnePlace(&order[i], next - i, w, caches[w], targets);
                i = next;
                continue;
            }
            const EndRef ref = EndRefOf(order[i]);
            const auto line = static_cast<int32_t>(ref.element);
            caches[w].NewSource();
            const bool alone = lines_alone && i < indexed.size() && index_.LineIndexable(line);
            const EndTarget t =
                alone ? searcher_.FindEndTarget(
                            searcher_.LineEndAlone(line, indexed[i].p[0], indexed[i].p[1]), true,
                            ref.end == 1, caches[w])
                      : searcher_.FindEndTarget(searcher_.LineSource(line),
                                                searcher_.Indexable(tables_.lines[line]),
                                                ref.end == 1, caches[w]);
            targets.Record(order[i], w, t);
            ++i;
        }
        Advance(progress_, end - begin);
    });
}

ScanCounts IndexedSearch::SearchAllArcEnds(EndTargets& targets,
                                           const std::function<void()>& first) const {
    const size_t arcs = tables_.arcs.size();
    const std::vector<uint32_t> order = ArcSearchOrder(tables_.arcs);
    const int workers = WorkerCount(arcs, kEndsPerChunk / 2);
    std::vector<EndSearcher::CrossingCache> caches(
        workers, EndSearcher::CrossingCache(searcher_.CurveCount()));
    BackgroundChunks search(workers, arcs, kEndsPerChunk / 2, [&](int w, size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const size_t i = order[k];
            const TEntArc& a = tables_.arcs[i];
            if (IsClosed(GeometryOf(a))) continue;
            const EndSearcher::Source src = searcher_.ArcSource(static_cast<int32_t>(i));
            const bool indexable = searcher_.Indexable(src);
            caches[w].NewSource();  // both ends share the arc's crossings
            targets.Record(targets.ArcEnd(i, 0), w,
                           searcher_.FindEndTarget(src, indexable, false, caches[w]));
            targets.Record(targets.ArcEnd(i, 1), w,
                           searcher_.FindEndTarget(src, indexable, true, caches[w]));
        }
        Advance(progress_, 2 * (end - begin));
    });
    if (first) first();
    search.Finish();
    ScanCounts sum;
    for (const EndSearcher::CrossingCache& cache : caches) sum += cache.counts();
    return sum;
}

EndTargets IndexedSearch::SearchEveryEnd(const LineEndsFound& lines_found,
                                         ScanCounts* scans) const {
    EndTargets targets(tables_.lines.size(), tables_.arcs.size());
    BeginPhase(progress_, WorkPhase::searching, 2 * (targets.lines() + targets.arcs()));
    SearchAllLineEnds(targets);
    // The arcs' ends record into lists of their own, so the lines' targets can be read meanwhile.
    const ScanCounts arcs = SearchAllArcEnds(targets, [&] {
        if (lines_found) lines_found(targets);
    });
    if (scans) *scans += arcs;
    return targets;
}

}  // namespace g513
