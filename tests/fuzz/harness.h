// SPDX-License-Identifier: MIT
// Helpers shared by the fuzz harnesses: a private scratch folder for code that works on files by
// name, and a check that stops the run with a message when a property fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace g513::fuzz {

// Path of `name` inside a folder of this process's own, created on first use and removed with
// everything in it when the process ends.
std::string ScratchPath(std::string_view name);

// Replaces the file's contents with `bytes`; stops the run when that fails.
void WriteScratchFile(const std::string& path, std::string_view bytes);

// The file's whole contents, empty when it is missing.
std::string ReadScratchFile(const std::string& path);

// Stops the run with `what` when `ok` is false, so that the fuzzer keeps the input as a finding.
void Require(bool ok, std::string_view what);

inline std::string_view AsText(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace g513::fuzz

// The entry point every harness defines, as libFuzzer names it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
