// SPDX-License-Identifier: MIT
// The progress of a long `gapfill` run on a terminal: one line on standard error, drawn over
// itself, that names the phase, how much of it is done and the time since the start. It
// appears only once a run has taken a while, is redrawn a few times a second at most, and is
// wiped before anything else is printed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "gapfill/progress.h"

namespace g513 {

struct ProgressTiming {
    double first_after = 0.5;  // seconds: a run that ends sooner shows nothing
    double every = 0.1;        // seconds between two drawings at least
};

// The line itself, given the time and the meter's reading from outside.
class ProgressLine {
  public:
    ProgressLine(std::ostream& out, ProgressTiming timing) : out_(out), timing_(timing) {}

    // "gapfill: searching 42%, 3.1 s"; without the percentage when the phase has no total.
    static std::string Text(double elapsed, const ProgressReading& reading);

    // Draws the line for the time `elapsed` (seconds since the start) when it is due: from
    // first_after on, and `every` after the drawing before. A carriage return first, and
    // blanks over what is left of a longer line before.
    void Update(double elapsed, const ProgressReading& reading);

    // Wipes the line, when one was drawn, and leaves the cursor at the start of it.
    void Clear();

  private:
    std::ostream& out_;
    ProgressTiming timing_;
    size_t shown_ = 0;  // the length of the line on the terminal; 0: none
    double drawn_at_ = 0;
};

// The line kept up to date from a thread of its own while the work runs.
class ProgressDisplay {
  public:
    ProgressDisplay(std::ostream& out, const ProgressMeter& meter, ProgressTiming timing);
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;
    ~ProgressDisplay() { Stop(); }

    // Stops the drawing and wipes the line; the stream is the caller's alone afterwards.
    void Stop();

  private:
    void Run();

    ProgressLine line_;
    const ProgressMeter& meter_;
    const double every_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace g513
