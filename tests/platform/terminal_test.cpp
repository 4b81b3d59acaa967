// SPDX-License-Identifier: MIT
// Whether standard error is a terminal: a file is not; on POSIX systems a pseudo-terminal is.
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace g513::platform {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32

TEST(StandardErrorIsTerminal, NotForAFile) {
    const fs::path path = fs::temp_directory_path() / "g513_terminal_test.txt";
    const HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The old handle is put back before the file is closed, so standard error is not left on a
    // closed handle.
    const HANDLE kept = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, file);
    const bool terminal = StandardErrorIsTerminal();
    SetStdHandle(STD_ERROR_HANDLE, kept);
    // Share mode 0 keeps the file from being deleted while this handle is open, so the close comes
    // before the removal.
    CloseHandle(file);
    fs::remove(path);
    EXPECT_FALSE(terminal);
}

#else

// Asks with standard error on the descriptor `fd`, then puts it back.
bool WithStandardErrorOn(int fd) {
    // Text still buffered in stderr could otherwise come out on `fd` during the swap.
    std::fflush(stderr);
    // A second descriptor keeps the old standard error open, because dup2 closes whatever
    // STDERR_FILENO held.
    const int kept = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    const bool terminal = StandardErrorIsTerminal();
    dup2(kept, STDERR_FILENO);
    close(kept);
    return terminal;
}

TEST(StandardErrorIsTerminal, NotForAFileButForAPseudoTerminal) {
    const fs::path path = fs::temp_directory_path() / "g513_terminal_test.txt";
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    EXPECT_FALSE(WithStandardErrorOn(file));
    close(file);
    fs::remove(path);

    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // POSIX asks for grantpt and unlockpt before the side named by ptsname is opened.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    EXPECT_TRUE(WithStandardErrorOn(terminal));
    close(terminal);
    close(master);
}

#endif

}  // namespace
}  // namespace g513::platform
