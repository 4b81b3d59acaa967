// SPDX-License-Identifier: MIT
// ezdxf (Debian python3-ezdxf), the independent DXF reader the tests compare with, run through
// the scripts beside this file.
#pragma once

#include <string>
#include <vector>

namespace g513::testing {

// A Python interpreter that has ezdxf, or "" when there is none: the Debian one first, since
// another python3 first on the path may lack it.
std::string PythonWithEzdxf();

// Runs the script tests/dxf/`script` with `arguments` under `python`; its standard output, and
// its exit status in `status`.
std::string RunEzdxfScript(const std::string& python, const std::string& script,
                           const std::vector<std::string>& arguments, int* status = nullptr);

}  // namespace g513::testing
