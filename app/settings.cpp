// SPDX-License-Identifier: MIT
// Reading and writing the settings file.
#include "app/settings.h"

#include <cmath>
#include <vector>

#include "platform/platform.h"
#include "platform/text_codec.h"
#include "text/conversions.h"

namespace g513::app {
namespace {

// Four short lines need a few dozen bytes; whatever has been put in the file's place costs no
// more than this to read.
constexpr std::size_t kSettingsReadLimit = 64 * 1024;

bool IsPathSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

size_t FileNameStart(std::string_view path) {
    size_t start = path.size();
    while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
    return start;
}

// Splits at CR LF, CR or LF; a line end at the very end does not start another line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

}  // namespace

std::string FolderOf(std::string_view own_path) {
    return std::string(own_path.substr(0, FileNameStart(own_path)));
}

std::string SettingsPathFor(std::string_view own_path) {
    size_t name_start = FileNameStart(own_path);
    size_t dot = own_path.rfind('.');
    if (dot == std::string_view::npos || dot < name_start) dot = own_path.size();
    return std::string(own_path.substr(0, dot)) + ".dat";
}

DialogSettings ReadSettings(std::string_view path) {
    DialogSettings settings;
    if (!platform::FileThere(path)) return settings;
    std::string bytes;
    if (platform::ReadFileStart(path, kSettingsReadLimit, bytes) != platform::ReadResult::ok) {
        return settings;
    }
    const std::string text = DecodeText(bytes).utf8;
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.size() > 0) settings.left = TextToInt(lines[0]);
    if (lines.size() > 1) settings.top = TextToInt(lines[1]);
    if (lines.size() > 2) settings.ll1 = std::fabs(TextToReal(lines[2]));
    if (lines.size() > 3) settings.ll2 = std::fabs(TextToReal(lines[3]));
    return settings;
}

std::string SettingsFileBytes(const DialogSettings& settings) {
    std::string text;
    for (const std::string& line : {IntToText(settings.left), IntToText(settings.top),
                                    RealToText(settings.ll1), RealToText(settings.ll2)}) {
        text += line;
        text += "\r\n";
    }
    return EncodeText(text, true);
}

bool WriteSettings(std::string_view path, const DialogSettings& settings) {
    if (platform::WriteFileAtomically(path, SettingsFileBytes(settings), nullptr)) return true;
    // The atomic write leaves an old file in place on failure; a stale file would bring back
    // bounds the user has since changed, so none is kept.
    if (platform::FileThere(path)) platform::RemoveFile(path);
    return false;
}

}  // namespace g513::app
