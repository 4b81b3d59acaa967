// SPDX-License-Identifier: MIT
// The write-fault seam: each step of a save made to fail in turn leaves the target as it was, no
// temporary file behind, and a reason that names the step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/platform.h"
#include "support/scratch_fixture.h"

namespace g513::platform {
namespace {

namespace fs = std::filesystem;

class WriteFaults : public testing::ScratchFolderTest {
  protected:
    // Clears a fault that a test left set, so that it cannot make a later write fail.
    void TearDown() override { SetWriteFault(std::nullopt); }
};

// Sets the step alone. Tests that need a byte count, an error code or a target ending add it to
// the result before they install the fault.
WriteFault FailAt(WriteStep step) {
    WriteFault fault;
    fault.step = step;
    return fault;
}

struct StepCase {
    WriteStep step;
    std::string reason;  // what the error text says
};

TEST_F(WriteFaults, EachFailingStepLeavesTheTargetAndNoTemporaryFile) {
    const std::string target = PathOf("JWC_TEMP.TXT");
    // Only the start of the temporary name can be foretold: a dot, the target's name, the process
    // id and a dot. What follows differs from save to save, so the reasons below stop there.
    const std::string temp = PathOf(".JWC_TEMP.TXT.") + std::to_string(getpid()) + ".";
    const std::string io = std::strerror(EIO);
    const std::vector<StepCase> cases = {
        {WriteStep::create_temp, io + " while creating a temporary file in " + dir_.string()},
        {WriteStep::write, std::string(std::strerror(ENOSPC)) + " while writing " + temp},
        {WriteStep::flush, io + " while flushing " + temp},
        {WriteStep::close, io + " while closing " + temp},
        {WriteStep::rename, io + " while renaming " + temp},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.reason);
        std::ofstream(target, std::ios::binary) << "the host's file\r\n";
        // Made anew in each pass and gone at its end, so the hit count below is expected to be 1
        // each time and not a running total.
        const ScopedWriteFault fault(FailAt(c.step));
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(target, "the whole response\r\n", &error));
        EXPECT_EQ(WriteFaultHits(), 1);
        // rfind with position 0 matches only at the very start, so this is a prefix test; the rest
        // of the message is free.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
        EXPECT_EQ(Contents(target), "the host's file\r\n");
        // The exact list also shows that no temporary file is left, since its name would be a
        // second entry.
        EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
    }
}

// Files saved together: a rename that fails after others succeeded gives those their old
// contents back, or removes them where there was none.
TEST_F(WriteFaults, FilesSavedTogetherAreAllWrittenOrAllLeft) {
    const std::string old_picture = PathOf("old.svg");
    std::ofstream(old_picture, std::ios::binary) << "the older picture";
    const std::string response = PathOf("JWC_TEMP.TXT");
    std::ofstream(response, std::ios::binary) << "the host's file";
    // The first pass replaces an existing picture, whose old contents must return. The second
    // creates new.svg, which must be gone again afterwards.
    for (const std::string& picture : {old_picture, PathOf("new.svg")}) {
        SCOPED_TRACE(picture);
        const FileContents files[] = {{picture, "a picture"}, {response, "the response"}};
        WriteFault responseFails = FailAt(WriteStep::rename);
        // The picture ends in .svg and is spared, so file 0 is renamed before the rename of file 1
        // fails.
        responseFails.target_ending = ".TXT";
        {
            const ScopedWriteFault fault(responseFails);
            std::string error;
            // 9 is no index into the two files, so reading 1 afterwards proves that the call
            // stored it.
            std::size_t failed = 9;
            EXPECT_FALSE(WriteFilesTogether(files, &error, &failed));
            EXPECT_EQ(failed, 1u);
            EXPECT_EQ(error.find("replaced all the same"), std::string::npos) << error;
        }
        EXPECT_EQ(Contents(old_picture), "the older picture");
        EXPECT_EQ(Contents(response), "the host's file");
        EXPECT_EQ(Entries(), (std::vector<std::string>{"JWC_TEMP.TXT", "old.svg"}));
    }
    // The scoped fault has ended, so the same pair now goes through, here with null for both the
    // error and the failed index.
    const std::string new_picture = PathOf("new.svg");
    const FileContents files[] = {{new_picture, "a picture"}, {response, "the response"}};
    ASSERT_TRUE(WriteFilesTogether(files, nullptr, nullptr));
    EXPECT_EQ(Contents(new_picture), "a picture");
    EXPECT_EQ(Contents(response), "the response");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"JWC_TEMP.TXT", "new.svg", "old.svg"}));
}

TEST_F(WriteFaults, DiskFullPartWayWritesSomeBytesThenFailsAndCleansUp) {
    const std::string target = PathOf("a.dat");
    WriteFault diskFull = FailAt(WriteStep::write);
    // Of the ten bytes, the first five, "01234", are let through before the step fails.
    diskFull.bytes_before_failure = 5;
    const ScopedWriteFault fault(diskFull);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(target, "0123456789", &error));
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    EXPECT_EQ(WriteFaultHits(), 1);
    // There was no target beforehand, so an empty folder shows both that the partial temporary
    // file was removed and that a.dat was not created.
    EXPECT_TRUE(Entries().empty());
}

TEST_F(WriteFaults, OwnErrorCodeIsReported) {
    WriteFault readOnly = FailAt(WriteStep::flush);
    // Replaces the EIO that a failing flush reports when no code is set.
    readOnly.error = EROFS;
    const ScopedWriteFault fault(readOnly);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(PathOf("a.txt"), "x", &error));
    EXPECT_NE(error.find(std::strerror(EROFS)), std::string::npos) << error;
}

TEST_F(WriteFaults, OnlyTargetsWithTheGivenEndingFail) {
    WriteFault settingsOnly = FailAt(WriteStep::rename);
    settingsOnly.target_ending = ".dat";
    const ScopedWriteFault fault(settingsOnly);
    EXPECT_TRUE(WriteFileAtomically(PathOf("JWC_TEMP.TXT"), "response", nullptr));
    // A target that does not match neither fails nor counts: the hits stay at 0 after the .TXT
    // file and reach 1 with the .dat file.
    EXPECT_EQ(WriteFaultHits(), 0);
    EXPECT_FALSE(WriteFileAtomically(PathOf("g513.dat"), "settings", nullptr));
    EXPECT_EQ(WriteFaultHits(), 1);
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

TEST_F(WriteFaults, RemovedFaultLetsWritesSucceedAgain) {
    const std::string target = PathOf("a.txt");
    {
        const ScopedWriteFault fault(FailAt(WriteStep::create_temp));
        EXPECT_FALSE(WriteFileAtomically(target, "x", nullptr));
    }
    EXPECT_TRUE(WriteFileAtomically(target, "x", nullptr));
    EXPECT_EQ(Contents(target), "x");
    // The failing write in the block above is no longer counted once its scoped fault has ended
    // and a write has succeeded.
    EXPECT_EQ(WriteFaultHits(), 0);
}

}  // namespace
}  // namespace g513::platform
