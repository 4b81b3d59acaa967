// SPDX-License-Identifier: MIT
// Saves ended by a signal: a user's Ctrl+C, a kill or a closed terminal in the middle of writing
// the response, or between the renames of the response and the picture. The process ends with
// the signal as it would have anyway, but every file it replaced gets its old contents back and
// its temporary files go first. A file-size limit ends the save with its message instead. What
// a SIGKILL leaves behind, the next save to the same target removes. Each run is a child
// process, as the signal ends it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/gapfill_main.h"
#include "platform/fault_injection.h"
#include "scratch_folder.h"

namespace g513::testing {
namespace {

using platform::WriteFault;
using platform::WriteStep;

const std::string kHostFile = "lg0\r\nly2\r\nlc5\r\nlt1\r\n0 0 10 0\r\n10.5 0 20 0\r\n";

class InterruptedSave : public ScratchFixture {
  protected:
    // Runs gapfill over `file` in a child process after `prepare` has run there; returns the
    // child's wait status.
    static int RunInChild(const std::string& file, const std::function<void()>& prepare,
                          const std::function<void(pid_t)>& meanwhile = {},
                          const std::vector<std::string>& options = {}) {
        const pid_t child = fork();
        if (child == 0) {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            prepare();
            std::ostringstream out, err;
            std::vector<std::string> args = {"--quiet", "--min", "0.1", "--max", "1"};
            args.insert(args.end(), options.begin(), options.end());
            args.push_back(file);
            const int code = RunGapfill(args, out, err);
            if (write(2, err.str().data(), err.str().size()) < 0) _exit(99);
            _exit(code);
        }
        if (meanwhile) meanwhile(child);
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    // What SignalInTheMiddleOfTheSave saw.
    struct Stopped {
        int status = 0;   // the child's wait status
        pid_t child = 0;  // the child, when its save got as far as its temporary file
        bool saw_temporary = false;
    };

    // Runs gapfill over `file` in a child that stops in the middle of its save, with its
    // temporary file written, then sends it `signal` from outside.
    Stopped SignalInTheMiddleOfTheSave(const std::string& file, int signal) const {
        Stopped stopped;
        int ready[2];
        if (pipe(ready) != 0) return stopped;
        const auto stop_while_saving = [&] {
            close(ready[0]);
            WriteFault pause;
            pause.step = WriteStep::flush;
            pause.before_step = [&] {
                if (write(ready[1], "s", 1) == 1) {
                    for (;;) ::pause();
                }
            };
            platform::SetWriteFault(pause);
        };
        const auto signal_it = [&](pid_t child) {
            close(ready[1]);
            pollfd wait_for_child{ready[0], POLLIN, 0};
            char byte = 0;
            if (poll(&wait_for_child, 1, 30000) == 1 && read(ready[0], &byte, 1) == 1) {
                stopped.child = child;
                stopped.saw_temporary = HasTemporaryFile();
            }
            kill(child, signal);
            close(ready[0]);
        };
        stopped.status = RunInChild(file, stop_while_saving, signal_it);
        return stopped;
    }

    bool HasTemporaryFile() const {
        for (const std::string& name : Entries()) {
            if (name.ends_with(".tmp")) return true;
        }
        return false;
    }
};

// The child stops in the middle of its save, with its temporary file written, until the signal
// arrives from outside.
TEST_F(InterruptedSave, SignalRemovesTheTemporaryFileAndEndsTheProcess) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string file = Write("JWC_TEMP.TXT", kHostFile);
        const Stopped stopped = SignalInTheMiddleOfTheSave(file, signal);
        const int status = stopped.status;
        EXPECT_TRUE(stopped.saw_temporary) << "the save did not get as far as its temporary file";
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
        EXPECT_EQ(Contents(file), kHostFile);
    }
}

// A real file-size limit, smaller than the response: the write fails, and the run ends with its
// message and exit code, whether the process ignored the signal or not.
TEST_F(InterruptedSave, FileSizeLimitEndsTheSaveWithItsMessage) {
    const std::string file = Write("JWC_TEMP.TXT", kHostFile);
    const auto limit_file_size = [] {
        const rlimit sixteen_bytes{16, 16};
        setrlimit(RLIMIT_FSIZE, &sixteen_bytes);
    };
    for (const bool ignored : {false, true}) {
        const int status = RunInChild(file, [&] {
            limit_file_size();
            if (ignored) signal(SIGXFSZ, SIG_IGN);
        });
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), kExitFile);
        EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
        EXPECT_EQ(Contents(file), kHostFile);
    }
}

// A signal after the picture has replaced the older one and before the response replaces its
// file: both keep their old contents, or a picture that was not there before is gone.
TEST_F(InterruptedSave, SignalBetweenTheRenamesRollsBackTheWholeSet) {
    for (const bool older_picture : {true, false}) {
        SCOPED_TRACE(older_picture ? "over an older picture" : "a new picture");
        const std::string file = Write("JWC_TEMP.TXT", kHostFile);
        const std::string response = Write("response.txt", "an older response\r\n");
        const std::string picture = PathOf("picture.svg");
        if (older_picture) Write("picture.svg", "an older picture");
        const auto signal_before_the_response = [] {
            WriteFault fault;
            fault.step = WriteStep::rename;
            fault.target_ending = "response.txt";
            fault.before_step = [] { raise(SIGTERM); };
            platform::SetWriteFault(fault);
        };
        const int status = RunInChild(file, signal_before_the_response, {},
                                      {"--svg", picture, "--output", response});
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        std::vector<std::string> expected = {"JWC_TEMP.TXT", "response.txt"};
        if (older_picture) expected.push_back("picture.svg");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(), expected);
        EXPECT_EQ(Contents(response), "an older response\r\n");
        if (older_picture) {
            EXPECT_EQ(Contents(picture), "an older picture");
        }
        EXPECT_EQ(Contents(file), kHostFile);
        std::filesystem::remove(picture);
    }
}

// A save killed outright leaves its temporary file; the next save to the same target removes
// it, and the other leftovers of ended saves of this user, but not those of a running process,
// another user's, nor other files.
TEST_F(InterruptedSave, NextSaveRemovesWhatAKilledSaveLeft) {
    const std::string file = Write("JWC_TEMP.TXT", kHostFile);
    const Stopped stopped = SignalInTheMiddleOfTheSave(file, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(stopped.status));
    ASSERT_NE(stopped.child, 0) << "the save did not get as far as its temporary file";
    const pid_t killed = stopped.child;
    ASSERT_TRUE(HasTemporaryFile());
    const std::string dead = std::to_string(killed);
    Write(".JWC_TEMP.TXT." + dead + ".7.old", "the replaced file of a killed save");
    Write(".JWC_TEMP.TXT.1.0.tmp", "a save of a running process");  // process 1 runs
    Write(".JWC_TEMP.TXT." + dead + ".x.tmp", "not a name a save gives");
    Write(".OTHER.TXT." + dead + ".0.tmp", "beside another target");
    if (geteuid() == 0) {
        const std::string others = Write(".JWC_TEMP.TXT." + dead + ".8.tmp", "another user's");
        ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
    }

    std::ostringstream out, err;
    ASSERT_EQ(RunGapfill({"--quiet", file}, out, err), kExitWritten) << err.str();
    std::vector<std::string> expected = {".JWC_TEMP.TXT.1.0.tmp",
                                         ".JWC_TEMP.TXT." + dead + ".x.tmp",
                                         ".OTHER.TXT." + dead + ".0.tmp", "JWC_TEMP.TXT"};
    if (geteuid() == 0) expected.push_back(".JWC_TEMP.TXT." + dead + ".8.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(), expected);
}

}  // namespace
}  // namespace g513::testing
