// SPDX-License-Identifier: MIT
// The progress line and the thread that keeps it up to date.
#include "cli/progress_line.h"

#include <algorithm>
#include <chrono>

#include "text/conversions.h"

namespace g513 {

namespace {

const char* PhaseName(WorkPhase phase) {
    switch (phase) {
        case WorkPhase::reading:
            return "reading";
        case WorkPhase::indexing:
            return "indexing";
        case WorkPhase::searching:
            return "searching";
        case WorkPhase::filtering:
            return "filtering";
        case WorkPhase::responding:
            return "listing segments";
        case WorkPhase::checking:
            return "checking ends";
        case WorkPhase::drawing:
            return "drawing the picture";
        case WorkPhase::writing:
            return "writing";
    }
    // Reached by a value that matches no case, so that the function returns a text on every path.
    return "working";
}

}  // namespace

std::string ProgressLine::Text(double elapsed, const ProgressReading& reading) {
    std::string text = std::string("gapfill: ") + PhaseName(reading.phase);
    // A total of 0 means that the phase has none; the test also keeps the division below from
    // dividing by zero.
    if (reading.total > 0) {
        // A count beyond the total shows as 100%.
        const uint64_t done = std::min(reading.done, reading.total);
        // Multiplying as a double avoids overflow of the 64-bit count. The cast cuts off the
        // fraction: 299 of 300 shows 99%.
        const auto percent = static_cast<int32_t>(static_cast<double>(done) * 100 / reading.total);
        text += ' ';
        text += IntToText(percent);
        text += '%';
    }
    return text + ", " + RealToFixedText(1, elapsed) + " s";
}

void ProgressLine::Update(double elapsed, const ProgressReading& reading) {
    if (elapsed < timing_.first_after) return;
    // The interval counts only while a line is shown, so the first drawing does not wait for it.
    if (shown_ > 0 && elapsed - drawn_at_ < timing_.every) return;
    const std::string text = Text(elapsed, reading);
    std::string bytes = "\r" + text;
    // "gapfill: searching 42%, 3.1 s" has 29 characters and "gapfill: writing, 3.2 s" has 23, so 6
    // blanks wipe the rest.
    if (text.size() < shown_) bytes.append(shown_ - text.size(), ' ');
    // Flushed because no newline ends the line.
    out_ << bytes << std::flush;
    shown_ = text.size();
    drawn_at_ = elapsed;
}

void ProgressLine::Clear() {
    // A run too short to draw anything leaves the stream untouched, and a second call does
    // nothing.
    if (shown_ == 0) return;
    out_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
    shown_ = 0;
}

// Keeps references to `out` and `meter`, so both must outlive the display.
ProgressDisplay::ProgressDisplay(std::ostream& out, const ProgressMeter& meter,
                                 ProgressTiming timing)
    : line_(out, timing), meter_(meter), every_(timing.every) {
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        // No thread to spare: the run goes on without its progress line.
    }
}

void ProgressDisplay::Run() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto period = std::chrono::duration<double>(every_);
    std::unique_lock<std::mutex> lock(mutex_);
    // The mutex is held except during the wait, which ends early once `stop_` is set.
    do {
        try {
            line_.Update(std::chrono::duration<double>(Clock::now() - start).count(),
                         meter_.Read());
        } catch (...) {
            // Out of memory for the text: this drawing is skipped, the work goes on.
        }
    } while (!wake_.wait_for(lock, period, [this] { return stop_; }));
}

void ProgressDisplay::Stop() {
    if (thread_.joinable()) {
        {
            // Released before the join: Run needs the mutex to return from its wait, so holding it
            // here would deadlock.
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        // After the join no other thread uses `line_`, so Clear needs no lock.
        thread_.join();
    }
    try {
        line_.Clear();
    } catch (...) {
        // Nothing to be done about a terminal that cannot be written.
    }
}

}  // namespace g513
