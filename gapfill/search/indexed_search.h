// SPDX-License-Identifier: MIT
// The indexed gap search: the same targets as the reference search, found through spatial
// indexes instead of scanning every table for every end, so that selections of a million
// elements take seconds. Three parts: the indexes (gapfill/target_index.h), the search of one
// end through them (gapfill/end_searcher.h), and here the driver that searches every end on
// every hardware thread.
#pragma once

#include "gapfill/index/target_index.h"
#include "gapfill/search/end_searcher.h"
#include "gapfill/search/end_target.h"
#include "gapfill/search/gap_search.h"

namespace g513 {

class IndexedSearch final : public GapSearch {
  public:
    // Builds the indexes on every hardware thread. The tables must outlive it.
    IndexedSearch(ElementTables tables, GapBounds bounds, ProgressMeter* progress = nullptr)
        : tables_(tables),
          window_(bounds),
          progress_(progress),
          index_(tables, window_, progress),
          searcher_(tables, window_, index_) {}

    // Searches the ends of the lines, then those of the arcs, each on every hardware thread;
    // `lines_found` runs on this thread while the other threads start on the arcs' ends. Adds
    // the arcs' ellipse scans to `scans`.
    EndTargets SearchEveryEnd(const LineEndsFound& lines_found = {},
                              ScanCounts* scans = nullptr) const override;

  private:
    void SearchAllLineEnds(EndTargets& targets) const;
    // Searches the ends of the arcs on every hardware thread, this one after `first` is done;
    // gives the threads' scan counts, summed.
    ScanCounts SearchAllArcEnds(EndTargets& targets, const std::function<void()>& first) const;

    ElementTables tables_;
    DistanceWindow window_;
    ProgressMeter* progress_;
    TargetIndex index_;
    EndSearcher searcher_;
};

}  // namespace g513
