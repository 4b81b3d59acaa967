// File services of the platform layer: existence, removal, whole-file reads and atomic writes.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace g513::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A fresh folder per test, removed with everything in it afterwards.
class ScratchFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "g513-platform-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return PathOf(name);
    }

    static std::string Contents(const fs::path& path) {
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

using FileServices = ScratchFolder;

TEST_F(FileServices, FileThereOnlyForFilesAndLinksToFiles) {
    const std::string file = Write("a.txt", "x");
    fs::create_directory(dir_ / "folder");
    fs::create_symlink(file, dir_ / "to-file");
    fs::create_symlink(dir_ / "folder", dir_ / "to-folder");
    fs::create_symlink(dir_ / "gone", dir_ / "dangling");

    EXPECT_TRUE(FileThere(file));
    EXPECT_TRUE(FileThere(PathOf("to-file")));
    EXPECT_FALSE(FileThere(PathOf("folder")));
    EXPECT_FALSE(FileThere(PathOf("to-folder")));
    EXPECT_FALSE(FileThere(PathOf("dangling")));
    EXPECT_FALSE(FileThere(PathOf("missing.txt")));
    EXPECT_FALSE(FileThere(""));
    EXPECT_FALSE(FileThere(file + "\0x"s));
}

TEST_F(FileServices, RemoveFileReportsWhetherItDeleted) {
    const std::string file = Write("a.txt", "x");
    fs::create_directory(dir_ / "folder");

    EXPECT_TRUE(RemoveFile(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(RemoveFile(file));
    EXPECT_FALSE(RemoveFile(PathOf("folder")));
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_FALSE(RemoveFile(""));
}

TEST_F(FileServices, ReadWholeFileGivesEveryByte) {
    const std::string bytes =
        "\xEF\xBB\xBF"
        "a\0b\r\n\xFF"s +
        std::string(100000, 'z');
    const std::string file = Write("a.txt", bytes);
    std::string read;
    EXPECT_EQ(ReadWholeFile(file, read), ReadResult::ok);
    EXPECT_EQ(read, bytes);

    read = "stale";
    EXPECT_EQ(ReadWholeFile(Write("empty.txt", ""), read), ReadResult::ok);
    EXPECT_EQ(read, "");
}

TEST_F(FileServices, ReadWholeFileFailuresLeaveNoBytes) {
    fs::create_directory(dir_ / "folder");
    const std::string file = Write("a.txt", "x");
    struct Case {
        std::string path;
        ReadResult result;
    };
    const Case cases[] = {
        {PathOf("missing.txt"), ReadResult::missing},
        {PathOf("missing/a.txt"), ReadResult::missing},
        {PathOf("folder"), ReadResult::unreadable},
        {file + "/below", ReadResult::missing},
    };
    for (const Case& c : cases) {
        std::string read = "stale";
        EXPECT_EQ(ReadWholeFile(c.path, read), c.result) << c.path;
        EXPECT_EQ(read, "") << c.path;
    }
}

TEST_F(FileServices, ReadWholeFileDoesNotWaitOnAPipe) {
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string read;
    EXPECT_EQ(ReadWholeFile(fifo, read), ReadResult::unreadable);
}

TEST(OwnPath, NamesTheRunningProgram) {
    const std::string own = OwnPath();
    EXPECT_TRUE(fs::path(own).is_absolute()) << own;
    EXPECT_TRUE(FileThere(own)) << own;
}

TEST(EscapePressed, NeverWithoutAKeyboard) {
    EXPECT_FALSE(EscapePressed());
}

using AtomicWrite = ScratchFolder;

TEST_F(AtomicWrite, CreatesAndReplacesCompletely) {
    const std::string target = PathOf("JWC_TEMP.TXT");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(target, "first, the longer contents\r\n", &error)) << error;
    EXPECT_EQ(Contents(target), "first, the longer contents\r\n");

    ASSERT_TRUE(WriteFileAtomically(target, "hq\r\n", &error)) << error;
    EXPECT_EQ(Contents(target), "hq\r\n");
    ASSERT_TRUE(WriteFileAtomically(target, "", nullptr));
    EXPECT_EQ(Contents(target), "");
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

TEST_F(AtomicWrite, TargetWithTheLongestNameTheSystemAllows) {
    const std::string target = PathOf(std::string(255, 'n'));
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(target, "x", &error)) << error;
    EXPECT_EQ(Contents(target), "x");
    EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(AtomicWrite, KeepsThePermissionsOfTheReplacedFile) {
    const std::string target = Write("a.txt", "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(target, "new", nullptr));
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicWrite, MissingFolderFailsWithItsName) {
    const std::string folder = PathOf("missing");
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(folder + "/a.txt", "x", &error));
    EXPECT_NE(error.find("cannot create temporary file in " + folder), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_TRUE(Entries().empty());
}

TEST_F(AtomicWrite, DirectoryInTheTargetsPlaceIsLeftAlone) {
    fs::create_directory(dir_ / "target");
    Write("target/inside.txt", "kept");
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(PathOf("target"), "x", &error));
    EXPECT_NE(error.find("cannot replace " + PathOf("target")), std::string::npos) << error;
    EXPECT_EQ(Entries(), std::vector<std::string>{"target"});
    EXPECT_EQ(Contents(dir_ / "target" / "inside.txt"), "kept");
}

TEST_F(AtomicWrite, ReadOnlyFolderLeavesTheTargetUntouched) {
    const std::string target = Write("a.txt", "old contents");
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string probe = PathOf("probe");
    if (std::ofstream(probe).is_open()) {
        std::remove(probe.c_str());
        GTEST_SKIP() << "this user may write into read-only folders (running as root?), so "
                        "the failure cannot be provoked";
    }
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(target, "new", &error));
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    EXPECT_EQ(Contents(target), "old contents");
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.txt"});
}

TEST_F(AtomicWrite, InvalidNamesFail) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically("", "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WriteFileAtomically(dir_.string() + "/", "x", &error));
    EXPECT_FALSE(WriteFileAtomically(PathOf("a.txt") + "\0b"s, "x", nullptr));
    EXPECT_TRUE(Entries().empty());
}

}  // namespace
}  // namespace g513::platform
