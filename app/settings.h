// SPDX-License-Identifier: MIT
// The settings file beside the program: the dialog's position and the two gap bounds of the last
// run, four lines in UTF-8 with its byte-order mark, each ended by CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace g513::app {

struct DialogSettings {
    int32_t left = 50;
    int32_t top = 50;
    double ll1 = 0.000001;  // shortest gap, paper millimetres
    double ll2 = 1;         // longest gap, paper millimetres
};

// The folder of `own_path`, with its trailing separator; empty when the path names no folder.
std::string FolderOf(std::string_view own_path);

// `own_path` with its extension replaced by ".dat" (appended when it has none).
std::string SettingsPathFor(std::string_view own_path);

// The defaults, overridden line by line by the lines the file holds (within its first 64 KiB).
// A missing or unreadable file gives the defaults; a line that is present but not a number
// gives 0.
DialogSettings ReadSettings(std::string_view path);

// The file's bytes for `settings`.
std::string SettingsFileBytes(const DialogSettings& settings);

// Replaces the file with `settings`. When that fails, no file of that name is left behind, so
// the next run starts from the defaults; the result is then false.
bool WriteSettings(std::string_view path, const DialogSettings& settings);

}  // namespace g513::app
