// SPDX-License-Identifier: MIT
// Running the ezdxf scripts.
#include "dxf/ezdxf_tool.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace g513::testing {

namespace {

// Runs Python scripts through the shell and collects what they print. PythonWithEzdxf finds the
// interpreter that RunEzdxfScript is then given, and Quoted makes each word of the command a
// single shell word. A quote inside the text closes the quoted part, stands escaped and opens it
// again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace

std::string PythonWithEzdxf() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        // The import is the whole test: the shell returns 0 only if this interpreter exists and
        // can load ezdxf.
        const std::string probe = std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return python;
    }
    return "";
}

std::string RunEzdxfScript(const std::string& python, const std::string& script,
                           const std::vector<std::string>& arguments, int* status) {
    std::string command = Quoted(python);
    command += ' ';
    command += Quoted(std::string(G513_TESTS_DIR) + "/dxf/" + script);
    for (const std::string& argument : arguments) {
        command += ' ';
        command += Quoted(argument);
    }
    std::string output;
    // Only standard output comes through the pipe; the script's error messages go where the test's
    // own do.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status) *status = -1;
        return output;
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
    }
    const int ended = pclose(pipe);
    // A script ended by a signal has no exit status and gives -1, as does a pipe that could not be
    // opened.
    if (status) *status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
    return output;
}

}  // namespace g513::testing
