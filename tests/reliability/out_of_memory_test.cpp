// SPDX-License-Identifier: MIT
// Memory running out at every step of a `gapfill` run: each allocation of a run is made to fail
// in turn. The command must then end with exit 4 and a message that says at which step memory
// ran out and for which file, and leave every file as it was. The same for a run of the
// program's terminal dialog, whose exit code must say whether the response was saved. This
// program replaces the global allocation functions, so it is a test program of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/form.h"
#include "app/terminal_view.h"
#include "cli/gapfill_main.h"
#include "scratch_folder.h"

namespace {

// Allocations left before one fails; below 0, none fails.
std::atomic<long> g_allocations_before_failure{-1};
std::atomic<long> g_allocations{0};

bool InjectedFailure() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return g_allocations_before_failure.load(std::memory_order_relaxed) >= 0 &&
           g_allocations_before_failure.fetch_sub(1) == 0;
}

void* Allocate(std::size_t size) {
    if (InjectedFailure()) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
    if (InjectedFailure()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace g513::testing {
namespace {

const std::string kHostFile = "lg0\r\nly2\r\nlc5\r\nlt1\r\n0 0 10 0\r\n10.5 0 20 0\r\n";

struct Gapfill {
    int code = -1;
    std::string err;
};

// Runs the command with the allocation numbered `failing` (from 0) failing; below 0, none.
Gapfill RunFailing(const std::vector<std::string>& args, long failing) {
    std::ostringstream out, err;
    err.str(std::string(256, ' '));  // room for a message, so that printing it needs no memory
    err.seekp(0);
    Gapfill run;
    g_allocations = 0;
    g_allocations_before_failure = failing;
    run.code = RunGapfill(args, out, err);
    g_allocations_before_failure = -1;
    const std::string text = err.str();
    run.err = text.substr(0, text.find_last_not_of(' ') + 1);
    return run;
}

using OutOfMemory = ScratchFixture;

TEST_F(OutOfMemory, EveryFailingAllocationIsNamedByItsStepAndChangesNothing) {
    for (const char* algorithm : {"reference", "indexed"}) {
        SCOPED_TRACE(algorithm);
        const std::string file = PathOf("JWC_TEMP.TXT");
        const std::string picture = PathOf("gaps.svg");
        const std::vector<std::string> args = {"--quiet", "--algorithm", algorithm, "--min", "0.1",
                                               "--max",   "1",           "--svg",   picture, file};
        Write("JWC_TEMP.TXT", kHostFile);
        Write("gaps.svg", "an older picture");
        ASSERT_EQ(RunFailing(args, -1).code, kExitWritten);
        const long allocations = g_allocations;
        const std::string response = Contents(file);

        // Before FILE is read (the arguments, the outputs' check) there is no step to name.
        const std::regex message(
            "gapfill: not enough memory(?: to (read|search|draw|write) (.*))?\n");
        std::set<std::string> steps;
        for (long failing = 0; failing < allocations; ++failing) {
            SCOPED_TRACE("allocation " + std::to_string(failing));
            Write("JWC_TEMP.TXT", kHostFile);
            Write("gaps.svg", "an older picture");
            const Gapfill run = RunFailing(args, failing);
            if (run.code == kExitWritten) {  // an allocation whose failure is made good
                EXPECT_EQ(Contents(file), response);
                continue;
            }
            std::smatch match;
            ASSERT_TRUE(std::regex_match(run.err, match, message)) << run.err;
            EXPECT_EQ(run.code, kExitFile);
            if (match[1].matched) {
                EXPECT_EQ(match[2], match[1] == "draw" ? picture : file);
                steps.insert(match[1]);
            }
            EXPECT_EQ(Contents(file), kHostFile);
            EXPECT_EQ(Contents(picture), "an older picture");
            EXPECT_EQ(Entries(), (std::vector<std::string>{"JWC_TEMP.TXT", "gaps.svg"}));
        }
        EXPECT_EQ(steps, (std::set<std::string>{"read", "search", "draw", "write"}));
    }
}

// The exit code of a dialog run must match what is in the exchange file: 0 only with the whole
// response saved, and a saved response never reported as a failure.
TEST_F(OutOfMemory, DialogRunReportsWhatItLeftInTheExchangeFile) {
    const std::string file = PathOf("JWC_TEMP.TXT");
    const std::string program = PathOf("g513");
    auto run_failing = [&](long failing, std::string& err) {
        std::istringstream in("0.1\n1\n");
        // Room for everything printed, so that printing needs no memory, as on a terminal.
        std::ostringstream out(std::string(4096, ' ')), err_stream(std::string(4096, ' '));
        g_allocations = 0;
        g_allocations_before_failure = failing;
        int code = -1;
        try {
            app::TerminalView view(in, out, err_stream);
            app::TForm1 form(view, program);
            view.Run(form);
            code = view.ReportEnd(form.Outcome(), form.ExchangeFile());
        } catch (const std::bad_alloc&) {
        }
        g_allocations_before_failure = -1;
        const std::string text = err_stream.str();
        err = text.substr(0, text.find_last_not_of(' ') + 1);
        return code;
    };
    Write("JWC_TEMP.TXT", kHostFile);
    std::string err;
    ASSERT_EQ(run_failing(-1, err), app::kExitWritten) << err;
    const long allocations = g_allocations;
    const std::string response = Contents(file);
    ASSERT_NE(response, kHostFile);

    for (long failing = 0; failing < allocations; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing));
        for (const std::string& name : Entries()) std::filesystem::remove(PathOf(name));
        Write("JWC_TEMP.TXT", kHostFile);
        const int code = run_failing(failing, err);
        const bool there = std::filesystem::exists(file);
        if (there && Contents(file) == response) {
            EXPECT_EQ(code, app::kExitWritten) << err;
        } else {
            EXPECT_NE(code, app::kExitWritten) << err;
            if (there) {
                EXPECT_EQ(Contents(file), kHostFile);
            }
        }
    }
}

}  // namespace
}  // namespace g513::testing
