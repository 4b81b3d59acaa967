// Failing disks: every step of saving the response made to fail in turn, through the platform's
// write-fault seam, and the real failures a user can meet. The exchange file is afterwards either
// the complete response or gone, never partly written, and no temporary file is left beside it.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cli/gapfill_main.h"
#include "exchange/jgdata.h"
#include "platform/fault_injection.h"
#include "scratch_folder.h"
#include "unprivileged.h"

namespace g513::testing {
namespace {

using platform::ScopedWriteFault;
using platform::WriteFault;
using platform::WriteStep;

const std::string kHostFile = "lg0\r\nly2\r\nlc5\r\nlt1\r\n0 0 10 0\r\n10.5 0 20 0\r\n";
const std::string kResponse = "bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n10 0 10.5 0\r\n";

struct StepCase {
    const char* name;
    WriteFault fault;
};

std::vector<StepCase> EveryStep() {
    auto at = [](WriteStep step, std::size_t bytes = 0) {
        WriteFault fault;
        fault.step = step;
        fault.bytes_before_failure = bytes;
        return fault;
    };
    return {
        {"creating the temporary file", at(WriteStep::create_temp)},
        {"writing", at(WriteStep::write)},
        {"a full disk part-way", at(WriteStep::write, 9)},
        {"flushing", at(WriteStep::flush)},
        {"closing", at(WriteStep::close)},
        {"renaming", at(WriteStep::rename)},
    };
}

struct Gapfill {
    int code = -1;
    std::string out, err;
};

Gapfill RunCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Gapfill run;
    run.code = RunGapfill(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

using FailingDisk = ScratchFolder;

TEST_F(FailingDisk, SaveTempFileLeavesTheCompleteResponseOrNoFile) {
    for (const StepCase& c : EveryStep()) {
        SCOPED_TRACE(c.name);
        const std::string file = Write("JWC_TEMP.TXT", kHostFile);
        TJGdata jg;
        jg.OpenTempFile(file);
        jg.S_Init();
        jg.SendMem("bz");
        jg.S_Line(10, 0, 10.5, 0);
        const ScopedWriteFault fault(c.fault);
        std::string error;
        EXPECT_FALSE(jg.SaveTempFile(file, &error));
        EXPECT_EQ(platform::WriteFaultHits(), 1);
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(Entries().empty()) << "left behind: " << Entries().front();
    }
    TJGdata jg;
    jg.SendMem("bz");
    ASSERT_TRUE(jg.SaveTempFile(PathOf("JWC_TEMP.TXT")));
    EXPECT_EQ(Contents(PathOf("JWC_TEMP.TXT")), "bz\r\n");
}

TEST_F(FailingDisk, GapfillExitsWithFourAndNamesThePathAndTheReason) {
    for (const StepCase& c : EveryStep()) {
        SCOPED_TRACE(c.name);
        const std::string file = Write("JWC_TEMP.TXT", kHostFile);
        const ScopedWriteFault fault(c.fault);
        const Gapfill run = RunCommand({"--quiet", "--min", "0.1", "--max", "1", file});
        EXPECT_EQ(run.code, kExitFile);
        EXPECT_EQ(platform::WriteFaultHits(), 1);
        EXPECT_TRUE(run.err.starts_with("gapfill: cannot write " + file + ": ")) << run.err;
        EXPECT_TRUE(run.out.empty());
        EXPECT_TRUE(Entries().empty()) << "left behind: " << Entries().front();
    }
    const std::string file = Write("JWC_TEMP.TXT", kHostFile);
    ASSERT_EQ(RunCommand({"--quiet", "--min", "0.1", "--max", "1", file}).code, kExitWritten);
    EXPECT_EQ(Contents(file), kResponse);
}

TEST_F(FailingDisk, GapfillWithOutputLeavesItsInputAlone) {
    const std::string input = Write("drawing.txt", kHostFile);
    const std::string output = Write("response.txt", "an older response\r\n");
    for (const StepCase& c : EveryStep()) {
        SCOPED_TRACE(c.name);
        const ScopedWriteFault fault(c.fault);
        const Gapfill run =
            RunCommand({"--quiet", "--min", "0.1", "--max", "1", "--output", output, input});
        EXPECT_EQ(run.code, kExitFile);
        EXPECT_EQ(Contents(input), kHostFile);
        EXPECT_EQ(Entries(), std::vector<std::string>{"drawing.txt"});
    }
}

TEST_F(FailingDisk, GapfillWhosePictureCannotBeWrittenWritesNothing) {
    const std::string file = Write("JWC_TEMP.TXT", kHostFile);
    WriteFault pictureFails;
    pictureFails.step = WriteStep::write;
    pictureFails.bytes_before_failure = 20;
    pictureFails.target_ending = ".svg";
    const ScopedWriteFault fault(pictureFails);
    const Gapfill run =
        RunCommand({"--quiet", "--min", "0.1", "--max", "1", "--svg", PathOf("gaps.svg"), file});
    EXPECT_EQ(run.code, kExitFile);
    EXPECT_TRUE(run.err.starts_with("gapfill: cannot write " + PathOf("gaps.svg"))) << run.err;
    EXPECT_EQ(Contents(file), kHostFile);
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

TEST_F(FailingDisk, GapfillIntoAFolderThatDoesNotExist) {
    const std::string input = Write("drawing.txt", kHostFile);
    const std::string output = PathOf("missing/response.txt");
    const Gapfill run =
        RunCommand({"--quiet", "--min", "0.1", "--max", "1", "--output", output, input});
    EXPECT_EQ(run.code, kExitFile);
    EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
    EXPECT_EQ(Entries(), std::vector<std::string>{"drawing.txt"});

    TJGdata jg;
    EXPECT_FALSE(jg.SaveTempFile(output));
    EXPECT_EQ(Entries(), std::vector<std::string>{"drawing.txt"});
}

// A read-only exchange file in a writable folder is replaced whole: the host asked for the
// answer there, and the rename that replaces it needs only the folder's permission.
TEST_F(FailingDisk, ReadOnlyExchangeFileIsReplacedByTheCompleteResponse) {
    const std::string file = Write("JWC_TEMP.TXT", kHostFile);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    const Gapfill run = RunCommand({"--quiet", "--min", "0.1", "--max", "1", file});
    EXPECT_EQ(run.code, kExitWritten) << run.err;
    EXPECT_EQ(Contents(file), kResponse);
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms::owner_read);
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

// In a read-only folder neither a temporary file nor a removal is possible: the host's file
// stays whole, and the command says why it could not answer.
TEST_F(FailingDisk, ReadOnlyFolderKeepsTheHostsFileWhole) {
    const std::string file = Write("JWC_TEMP.TXT", kHostFile);
    std::filesystem::permissions(
        dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                  std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    AsUnprivilegedUser([&] {
        const Gapfill run = RunCommand({"--quiet", "--min", "0.1", "--max", "1", file});
        if (run.code != kExitFile) return false;
        if (run.err.find("Permission denied") == std::string::npos) return false;
        return Contents(file) == kHostFile;
    });
    EXPECT_EQ(Contents(file), kHostFile);
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

}  // namespace
}  // namespace g513::testing
