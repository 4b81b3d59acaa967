// SPDX-License-Identifier: MIT
// File services of the platform layer: existence, removal, reads, atomic writes and the
// questions about targets that a save answers.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_fixture.h"

namespace g513::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using ScratchFolder = testing::ScratchFolderTest;

using FileServices = ScratchFolder;

// Links are judged by what they lead to, so a link to a file counts while a link to a folder or to
// nothing does not.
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
    // The s suffix keeps the characters after the zero byte. Cut at that byte, as a C string would
    // be, the path would name the existing file and the answer would be wrong.
    EXPECT_FALSE(FileThere(file + "\0x"s));
}

TEST_F(FileServices, RemoveFileReportsWhetherItDeleted) {
    const std::string file = Write("a.txt", "x");
    fs::create_directory(dir_ / "folder");

    EXPECT_TRUE(RemoveFile(file));
    EXPECT_FALSE(fs::exists(file));
    // Nothing is left to delete the second time, and that is reported as false like any other
    // failure.
    EXPECT_FALSE(RemoveFile(file));
    // The folder is empty, so the C library's remove would delete it; RemoveFile has to refuse.
    EXPECT_FALSE(RemoveFile(PathOf("folder")));
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_FALSE(RemoveFile(""));
}

TEST_F(FileServices, ReadWholeFileGivesEveryByte) {
    // A byte order mark, a zero byte, a CR LF pair and 0xFF show that nothing is translated or cut
    // short. The literal is split after \xBF because the following a would otherwise be read as
    // another hex digit.
    const std::string bytes =
        "\xEF\xBB\xBF"
        "a\0b\r\n\xFF"s +
        std::string(100000, 'z');
    const std::string file = Write("a.txt", bytes);
    std::string read;
    EXPECT_EQ(ReadWholeFile(file, read), ReadResult::ok);
    EXPECT_EQ(read, bytes);

    // Old contents must be replaced and not appended to, even when the file is empty.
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
    // A path that goes on below a regular file counts as missing, just like one through a folder
    // that does not exist; only something that is there but cannot be read as a file is
    // unreadable.
    const Case cases[] = {
        {PathOf("missing.txt"), ReadResult::missing},
        {PathOf("missing/a.txt"), ReadResult::missing},
        {PathOf("folder"), ReadResult::unreadable},
        {file + "/below", ReadResult::missing},
    };
    for (const Case& c : cases) {
        // Starting from stale text proves that a failure empties the output.
        std::string read = "stale";
        EXPECT_EQ(ReadWholeFile(c.path, read), c.result) << c.path;
        EXPECT_EQ(read, "") << c.path;
    }
}

TEST_F(FileServices, ReadWholeFileDoesNotWaitOnAPipe) {
    const std::string fifo = PathOf("fifo");
    // A plain open of a pipe for reading waits until some process opens it for writing. No one
    // does here, so a waiting open would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string read;
    EXPECT_EQ(ReadWholeFile(fifo, read), ReadResult::unreadable);
}

TEST_F(FileServices, ReadFileStartReadsNoMoreThanItsLimit) {
    const std::string file = Write("a.dat", "0123456789");
    std::string read;
    EXPECT_EQ(ReadFileStart(file, 4, read), ReadResult::ok);
    EXPECT_EQ(read, "0123");
    // A limit beyond the end of the file is no error; the whole file comes back.
    EXPECT_EQ(ReadFileStart(file, 100, read), ReadResult::ok);
    EXPECT_EQ(read, "0123456789");
    EXPECT_EQ(ReadFileStart(PathOf("missing"), 4, read), ReadResult::missing);
    EXPECT_EQ(ReadFileStart(dir_.string(), 4, read), ReadResult::unreadable);
    // The output held the ten digits before the two failed reads, so being empty shows that they
    // cleared it.
    EXPECT_EQ(read, "");
}

TEST_F(FileServices, WhyUnreadableTellsTheCases) {
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
    // The texts are compared in full, so their wording is part of what callers get.
    EXPECT_EQ(WhyUnreadable(PathOf("missing")), "no such file");
    EXPECT_EQ(WhyUnreadable(PathOf("missing/a.txt")), "no such file");
    EXPECT_EQ(WhyUnreadable(PathOf("folder")), "it is a folder");
    EXPECT_EQ(WhyUnreadable(PathOf("fifo")), "not a regular file");
}

// Whatever the texts of the paths, what counts is the file they lead to.
TEST_F(FileServices, SameFileComparesTheFilesNotThePaths) {
    const std::string a = Write("a.txt", "a");
    Write("b.txt", "b");
    // A relative link target is resolved from the link's own folder, not from the working
    // directory.
    fs::create_symlink("a.txt", dir_ / "link.txt");
    fs::create_hard_link(dir_ / "a.txt", dir_ / "hard.txt");
    fs::create_symlink("new.txt", dir_ / "dangling.txt");
    struct Case {
        std::string first, second;
        bool same;
    };
    // Files that do not exist yet are compared by where they would be: the dangling link leads to
    // new.txt, so both names mean the same future file. A hard link is the same file under another
    // name.
    const Case cases[] = {
        {a, a, true},
        {a, PathOf("./a.txt"), true},
        {a, PathOf("link.txt"), true},
        {a, PathOf("hard.txt"), true},
        {a, PathOf("b.txt"), false},
        {PathOf("new.txt"), PathOf("./new.txt"), true},
        {PathOf("new.txt"), PathOf("dangling.txt"), true},
        {PathOf("new.txt"), PathOf("other.txt"), false},
        {a, PathOf("new.txt"), false},
    };
    for (const Case& c : cases) {
        // Each pair is asked both ways round, as the answer must not depend on the order.
        EXPECT_EQ(SameFile(c.first, c.second), c.same) << c.first << " / " << c.second;
        EXPECT_EQ(SameFile(c.second, c.first), c.same) << c.second << " / " << c.first;
    }
}

TEST_F(FileServices, OnlyDevicesPipesAndSocketsAreWrittenStraightThrough) {
    ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
    fs::create_symlink("fifo", dir_ / "link");
    // Renaming a finished file over a pipe would put a regular file in its place, so such targets
    // need a direct write. The link counts as well, because it leads to the pipe.
    EXPECT_TRUE(WritesStraightThrough(PathOf("fifo")));
    EXPECT_TRUE(WritesStraightThrough(PathOf("link")));
    EXPECT_FALSE(WritesStraightThrough(Write("a.txt", "a")));
    EXPECT_FALSE(WritesStraightThrough(PathOf("missing")));
    EXPECT_FALSE(WritesStraightThrough(dir_.string()));
}

TEST(OwnPath, NamesTheRunningProgram) {
    const std::string own = OwnPath();
    // An absolute path stays valid when the working directory changes.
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

    // The second text is shorter than the first, so any remainder of the old contents would show.
    ASSERT_TRUE(WriteFileAtomically(target, "hq\r\n", &error)) << error;
    EXPECT_EQ(Contents(target), "hq\r\n");
    // The error pointer may be null when the caller does not want the text.
    ASSERT_TRUE(WriteFileAtomically(target, "", nullptr));
    EXPECT_EQ(Contents(target), "");
    // The target has to be the only entry left; a forgotten temporary file would appear here.
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

TEST_F(AtomicWrite, TargetWithTheLongestNameTheSystemAllows) {
    // Common Linux file systems allow 255 bytes in a name, so a temporary name made by adding to
    // the target's name would be too long.
    const std::string target = PathOf(std::string(255, 'n'));
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(target, "x", &error)) << error;
    EXPECT_EQ(Contents(target), "x");
    EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(AtomicWrite, KeepsThePermissionsOfTheReplacedFile) {
    const std::string target = Write("a.txt", "old");
    // This is mode 0640. A replacement is a new file with a mode of its own, so the old mode has
    // to be carried over.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(target, "new", nullptr));
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicWrite, MissingFolderFailsWithItsName) {
    const std::string folder = PathOf("missing");
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(folder + "/a.txt", "x", &error));
    // The message joins the system's error text, the step that failed and the folder, and names
    // the folder rather than the target.
    EXPECT_EQ(error, "No such file or directory while creating a temporary file in " + folder);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(AtomicWrite, DirectoryInTheTargetsPlaceIsLeftAlone) {
    fs::create_directory(dir_ / "target");
    Write("target/inside.txt", "kept");
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(PathOf("target"), "x", &error));
    EXPECT_EQ(error, PathOf("target") + " is a folder");
    // Neither may the folder be replaced nor a temporary file stay beside it.
    EXPECT_EQ(Entries(), std::vector<std::string>{"target"});
    EXPECT_EQ(Contents(dir_ / "target" / "inside.txt"), "kept");
}

TEST_F(AtomicWrite, ReadOnlyFolderLeavesTheTargetUntouched) {
    const std::string target = Write("a.txt", "old contents");
    // Mode 0500 lets the folder be listed and entered, but no entry can be created in it. The
    // target itself stays writable, so overwriting it in place would succeed; the expected failure
    // shows that the new contents go to another file first.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string probe = PathOf("probe");
    // Root is not held back by permission bits, so the test tries to create a file instead of
    // trusting the mode.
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

TEST_F(AtomicWrite, PipeWithoutReaderFailsAtOnce) {
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    // Opening a pipe for writing normally waits for a reader. The call has to return with an error
    // instead, or a save would hang.
    EXPECT_FALSE(WriteFileAtomically(fifo, "x", &error));
    EXPECT_EQ(error, "no process reads from the pipe " + fifo);
    EXPECT_EQ(Entries(), std::vector<std::string>{"fifo"});
}

TEST_F(AtomicWrite, SocketIsWrittenThroughAConnection) {
    const std::string path = PathOf("socket");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address has a small fixed array for the path. The strict comparison leaves room for the
    // final zero byte, which comes from the braces above, as copy does not add one.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Must come before the write: once the socket listens, a connection and its data wait in the
    // queue until accept, so one thread can play both sides.
    ASSERT_EQ(listen(listener, 1), 0);
    std::string error;
    EXPECT_TRUE(WriteFileAtomically(path, "through the socket", &error)) << error;
    const int connection = accept(listener, nullptr, nullptr);
    ASSERT_GE(connection, 0);
    char buffer[64] = {};
    // The text has 18 characters, and the zeroed buffer ends the string for the next comparison.
    EXPECT_EQ(read(connection, buffer, sizeof buffer), 18);
    EXPECT_EQ(std::string(buffer), "through the socket");
    close(connection);
    close(listener);
    // The socket is still there under its name and was not replaced by a regular file.
    EXPECT_EQ(Entries(), std::vector<std::string>{"socket"});
}

TEST_F(AtomicWrite, InvalidNamesFail) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically("", "x", &error));
    EXPECT_FALSE(error.empty());
    // A trailing slash names a folder, so there is no file name to write to.
    EXPECT_FALSE(WriteFileAtomically(dir_.string() + "/", "x", &error));
    // Cut at the zero byte this would create a.txt; the empty folder below shows that the name was
    // refused as a whole.
    EXPECT_FALSE(WriteFileAtomically(PathOf("a.txt") + "\0b"s, "x", nullptr));
    EXPECT_TRUE(Entries().empty());
}

}  // namespace
}  // namespace g513::platform
