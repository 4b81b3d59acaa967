// SPDX-License-Identifier: MIT
// Saves ended by a signal: a user's Ctrl+C, a kill, a closed terminal or a file-size limit in the
// middle of writing the response. The process ends with the signal as it would have anyway, but
// its temporary file goes first and the exchange file stays whole. Each run is a child process,
// as the signal ends it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
                          const std::function<void(pid_t)>& meanwhile = {}) {
        const pid_t child = fork();
        if (child == 0) {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            prepare();
            std::ostringstream out, err;
            _exit(RunGapfill({"--quiet", "--min", "0.1", "--max", "1", file}, out, err));
        }
        if (meanwhile) meanwhile(child);
        int status = 0;
        waitpid(child, &status, 0);
        return status;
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
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string file = Write("JWC_TEMP.TXT", kHostFile);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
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
        bool saw_temporary = false;
        const auto signal_it = [&](pid_t child) {
            close(ready[1]);
            pollfd wait_for_child{ready[0], POLLIN, 0};
            char byte = 0;
            if (poll(&wait_for_child, 1, 30000) == 1 && read(ready[0], &byte, 1) == 1) {
                saw_temporary = HasTemporaryFile();
            }
            kill(child, signal);
            close(ready[0]);
        };
        const int status = RunInChild(file, stop_while_saving, signal_it);
        EXPECT_TRUE(saw_temporary) << "the save did not get as far as its temporary file";
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
        EXPECT_EQ(Contents(file), kHostFile);
    }
}

// A real file-size limit, smaller than the response: the write itself raises the signal.
TEST_F(InterruptedSave, FileSizeLimitEndsTheSaveWithoutATemporaryFile) {
    const std::string file = Write("JWC_TEMP.TXT", kHostFile);
    const auto limit_file_size = [] {
        const rlimit sixteen_bytes{16, 16};
        setrlimit(RLIMIT_FSIZE, &sixteen_bytes);
    };
    const int status = RunInChild(file, limit_file_size);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
    EXPECT_EQ(Contents(file), kHostFile);

    // A process that ignores the signal sees the write fail instead, and says so.
    const int ignored = RunInChild(file, [&] {
        limit_file_size();
        signal(SIGXFSZ, SIG_IGN);
    });
    ASSERT_TRUE(WIFEXITED(ignored));
    EXPECT_EQ(WEXITSTATUS(ignored), kExitFile);
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
    EXPECT_EQ(Contents(file), kHostFile);
}

}  // namespace
}  // namespace g513::testing
