// The write-fault seam: each step of the atomic write made to fail in turn leaves the target as
// it was, no temporary file behind, and a reason that names the step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/platform.h"

namespace g513::platform {
namespace {

namespace fs = std::filesystem;

class WriteFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "g513-faults-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        SetWriteFault(std::nullopt);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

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
    const std::vector<StepCase> cases = {
        {WriteStep::create_temp, "cannot create temporary file in " + dir_.string() + ": "},
        {WriteStep::write, "cannot write "},
        {WriteStep::flush, "cannot flush "},
        {WriteStep::close, "cannot close "},
        {WriteStep::rename, "cannot replace " + PathOf("JWC_TEMP.TXT") + ": "},
    };
    const std::string target = PathOf("JWC_TEMP.TXT");
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.reason);
        std::ofstream(target, std::ios::binary) << "the host's file\r\n";
        const ScopedWriteFault fault(FailAt(c.step));
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(target, "the whole response\r\n", &error));
        EXPECT_EQ(WriteFaultHits(), 1);
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
        EXPECT_EQ(Contents(target), "the host's file\r\n");
        EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
    }
}

TEST_F(WriteFaults, DiskFullPartWayWritesSomeBytesThenFailsAndCleansUp) {
    const std::string target = PathOf("a.dat");
    WriteFault diskFull = FailAt(WriteStep::write);
    diskFull.bytes_before_failure = 5;
    const ScopedWriteFault fault(diskFull);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(target, "0123456789", &error));
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    EXPECT_EQ(WriteFaultHits(), 1);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(WriteFaults, OwnErrorCodeIsReported) {
    WriteFault readOnly = FailAt(WriteStep::flush);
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
    EXPECT_EQ(WriteFaultHits(), 0);
}

}  // namespace
}  // namespace g513::platform
