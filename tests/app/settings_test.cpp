// SPDX-License-Identifier: MIT
// The settings file: where it lives, how its lines read, and that a save is exact and never
// leaves a broken file.
#include "app/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_test_support.h"

namespace g513::app {
namespace {

using testing::kBom;
using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

TEST(SettingsPath, FolderAndDatFileComeFromTheProgramsOwnPath) {
    struct Case {
        const char* own_path;
        const char* folder;
        const char* dat_file;
    };
    // Only an extension of the last path part is replaced: the dot in /opt/v1.2/ is left alone,
    // and a.b.c loses just its last piece to become a.b.dat. A bare name gives an empty folder and
    // a relative settings path.
    for (const Case& c :
         {Case{"/opt/g513/g513", "/opt/g513/", "/opt/g513/g513.dat"},
          Case{"/opt/g513/g513.exe", "/opt/g513/", "/opt/g513/g513.dat"},
          Case{"/opt/v1.2/g513", "/opt/v1.2/", "/opt/v1.2/g513.dat"},
          Case{"/opt/a.b.c", "/opt/", "/opt/a.b.dat"}, Case{"g513", "", "g513.dat"}}) {
        EXPECT_EQ(FolderOf(c.own_path), c.folder) << c.own_path;
        EXPECT_EQ(SettingsPathFor(c.own_path), c.dat_file) << c.own_path;
    }
}

// Uses a new folder for each call, so no bytes from an earlier call can take part.
DialogSettings ReadFrom(const std::string& bytes) {
    ScratchFolder folder;
    WriteBytes(folder.File("g513.dat"), bytes);
    return ReadSettings(folder.File("g513.dat"));
}

TEST(ReadSettings, MissingFileGivesTheDefaults) {
    ScratchFolder folder;
    const DialogSettings s = ReadSettings(folder.File("g513.dat"));
    EXPECT_EQ(s.left, 50);
    EXPECT_EQ(s.top, 50);
    EXPECT_EQ(s.ll1, 0.000001);
    EXPECT_EQ(s.ll2, 1);
}

TEST(ReadSettings, MissingLinesKeepTheDefaults) {
    const DialogSettings s = ReadFrom("200\r\n300\r\n");
    EXPECT_EQ(s.left, 200);
    EXPECT_EQ(s.top, 300);
    EXPECT_EQ(s.ll1, 0.000001);
    EXPECT_EQ(s.ll2, 1);
}

TEST(ReadSettings, PresentLinesThatAreNoNumberReadAsZero) {
    // A line that exists but holds no number gives 0, not the default: the empty second line sets
    // top to 0 rather than 50. A comma is no decimal sign, and 1,5 becomes 0 rather than 1.
    const DialogSettings s = ReadFrom(std::string(kBom) + "x\r\n\r\nabc\r\n1,5\r\n");
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.ll1, 0);
    EXPECT_EQ(s.ll2, 0);
}

TEST(ReadSettings, BoundsCountByTheirAbsoluteValue) {
    // Only the bounds lose their sign; a position may be negative. Exponents are understood, so
    // -2E1 gives 20.
    const DialogSettings s = ReadFrom(std::string(kBom) + "-20\r\n-30\r\n-0.25\r\n-2E1\r\n");
    EXPECT_EQ(s.left, -20);
    EXPECT_EQ(s.top, -30);
    EXPECT_EQ(s.ll1, 0.25);
    EXPECT_EQ(s.ll2, 20);
}

// Follows each character with a zero byte, which is its little-endian UTF-16 form; this holds for
// ASCII input only.
std::string Utf16LeWithMark(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(ReadSettings, AnyLineEndAndEncodingMarkIsRead) {
    // The first text has no line end after its last number, which must still count.
    for (const std::string& bytes :
         {std::string("120\n80\n0.5\n2"), std::string("120\r80\r0.5\r2\r"),
          Utf16LeWithMark("120\r\n80\r\n0.5\r\n2\r\n")}) {
        const DialogSettings s = ReadFrom(bytes);
        EXPECT_EQ(s.left, 120);
        EXPECT_EQ(s.top, 80);
        EXPECT_EQ(s.ll1, 0.5);
        EXPECT_EQ(s.ll2, 2);
    }
}

TEST(ReadSettings, FurtherLinesAreIgnored) {
    EXPECT_EQ(ReadFrom("1\r\n2\r\n3\r\n4\r\n5\r\n").ll2, 4);
}

// Whatever is put in the file's place, no more than its first 64 KiB are read: here the third
// line's number lies beyond them, behind leading blanks, and the fourth line is never reached.
TEST(ReadSettings, OnlyTheFirst64KiBAreRead) {
    // The first two lines take 10 bytes, so with 65536 blanks the number starts beyond the limit.
    // The third line is then present but blank and gives 0, while the fourth is absent and keeps
    // its default of 1.
    const std::string blanks(64 * 1024, ' ');
    const DialogSettings settings = ReadFrom("200\r\n300\r\n" + blanks + "0.25\r\n3\r\n");
    EXPECT_EQ(settings.left, 200);
    EXPECT_EQ(settings.top, 300);
    EXPECT_EQ(settings.ll1, 0);
    EXPECT_EQ(settings.ll2, 1);
    // With 100 blanks fewer, the number starts at offset 65446 and lies wholly within the limit.
    EXPECT_EQ(ReadFrom("200\r\n300\r\n" + blanks.substr(100) + "0.25\r\n3\r\n").ll1, 0.25);
}

TEST(WriteSettings, WritesFourLinesInUtf8WithItsMark) {
    ScratchFolder folder;
    const std::string path = folder.File("g513.dat");
    ASSERT_TRUE(WriteSettings(path, {120, 80, 0.5, 2}));
    EXPECT_EQ(ReadBytes(path), std::string(kBom) + "120\r\n80\r\n0.5\r\n2\r\n");
    ASSERT_TRUE(WriteSettings(path, DialogSettings{}));
    EXPECT_EQ(ReadBytes(path), std::string(kBom) + "50\r\n50\r\n1E-6\r\n1\r\n");
}

TEST(WriteSettings, WhatIsWrittenReadsBackTheSame) {
    ScratchFolder folder;
    const std::string path = folder.File("g513.dat");
    // Covers a negative position, the largest 32-bit integer, and a sum that in binary is slightly
    // more than 0.3. Rounded to 15 digits the sum comes back as exactly 0.3, whereas 123456.789
    // needs fewer digits and returns unchanged.
    const DialogSettings written{-1200, 2147483647, 0.1 + 0.2, 123456.789};
    ASSERT_TRUE(WriteSettings(path, written));
    const DialogSettings read = ReadSettings(path);
    EXPECT_EQ(read.left, written.left);
    EXPECT_EQ(read.top, written.top);
    EXPECT_EQ(read.ll1, 0.3);  // 15 significant digits are what the file keeps
    EXPECT_EQ(read.ll2, written.ll2);
}

TEST(WriteSettings, FailedSaveIntoAMissingFolderLeavesNoFile) {
    ScratchFolder folder;
    // The subfolder is never created, so the file cannot be opened for writing.
    const std::string path = folder.File("gone/g513.dat");
    EXPECT_FALSE(WriteSettings(path, DialogSettings{}));
    EXPECT_FALSE(testing::Exists(path));
}

// A write cut short by the file size limit must not leave the old settings behind either.
TEST(WriteSettings, FailedSaveRemovesTheOldFile) {
    ScratchFolder folder;
    const std::string path = folder.File("g513.dat");
    WriteBytes(path, std::string(kBom) + "1\r\n2\r\n3\r\n4\r\n");
    // The size limit would hamper everything the test process writes afterwards, so it is set in a
    // child process only.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // By default this signal ends the process; when it is ignored, the write returns an error
        // that WriteSettings can handle.
        signal(SIGXFSZ, SIG_IGN);
        // The default settings take 20 bytes with the mark, so a limit of 8 stops the save
        // partway.
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool saved = WriteSettings(path, DialogSettings{});
        // Leaves without running exit handlers or flushing buffers inherited from the parent. Code
        // 0 stands for the expected failed save, since an expectation failing in the child would
        // not reach the parent's results.
        _exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    EXPECT_FALSE(testing::Exists(path));
}

}  // namespace
}  // namespace g513::app
