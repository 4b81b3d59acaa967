// SPDX-License-Identifier: MIT
// Running a check as an unprivileged user, for the tests of read-only files and folders: root
// may write anywhere, so under root the check runs in a child process that gives up its rights.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace g513::testing {

// Runs `check` directly, or as the user "nobody" when the tests run as root; a false result
// fails the test.
inline void AsUnprivilegedUser(const std::function<bool()>& check) {
    if (geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const uid_t nobody = 65534;
        if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the check failed; 2: cannot change the user";
}

}  // namespace g513::testing
