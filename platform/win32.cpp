// SPDX-License-Identifier: MIT
// The operating-system services on Windows: wide-string Win32 calls for files and keys, and
// the system's ANSI code page (CP_ACP) for texts.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/line_runs.h"
#include "platform/platform.h"
#include "platform/text_codec.h"
#include "platform/utf8.h"
#include "platform/win32_detail.h"

// The C run-time's own split of the wide command line (as for a wmain program), from msvcrt:
// CommandLineToArgvW would bring SHELL32 and with it USER32 into every program's start-up.
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int expand_wildcards,
                              int* startup_info);

namespace g513::platform {

namespace {

// The largest piece handed to one conversion call, whose lengths are ints.
constexpr std::size_t kMaxPiece = INT_MAX / 4;

}  // namespace

namespace win32 {

// Each piece is converted by two calls, one that measures and one that fills, so both must get the
// same input and flags. The result is appended at `start`, behind the pieces already done.
std::wstring Widen(std::string_view text) {
    std::wstring wide;
    while (!text.empty()) {
        std::size_t piece = std::min(text.size(), kMaxPiece);
        // Never cut inside a UTF-8 sequence.
        while (piece < text.size() && piece > 0 &&
               (static_cast<unsigned char>(text[piece]) & 0xC0) == 0x80) {
            --piece;
        }
        // A stretch of nothing but continuation bytes lets the cut back up to 0. It is then cut at
        // full size after all, since an empty piece would keep the loop from ever advancing.
        if (piece == 0) piece = std::min(text.size(), kMaxPiece);
        const int inLength = static_cast<int>(piece);
        const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), inLength, nullptr, 0);
        const std::size_t start = wide.size();
        wide.resize(start + static_cast<std::size_t>(length));
        MultiByteToWideChar(CP_UTF8, 0, text.data(), inLength, wide.data() + start, length);
        text.remove_prefix(piece);
    }
    return wide;
}

// Goes by pieces as Widen does. Both default-character arguments are null, so a character the code
// page lacks becomes the system's own substitute.
std::string Narrow(std::wstring_view wide, UINT codePage) {
    std::string out;
    while (!wide.empty()) {
        std::size_t piece = std::min(wide.size(), kMaxPiece);
        // Never cut a surrogate pair.
        if (piece < wide.size() && wide[piece] >= 0xDC00 && wide[piece] <= 0xDFFF) --piece;
        // Keeps the loop advancing whatever the step back did.
        if (piece == 0) piece = 1;
        const int inLength = static_cast<int>(piece);
        const int length =
            WideCharToMultiByte(codePage, 0, wide.data(), inLength, nullptr, 0, nullptr, nullptr);
        const std::size_t start = out.size();
        out.resize(start + static_cast<std::size_t>(length));
        WideCharToMultiByte(codePage, 0, wide.data(), inLength, out.data() + start, length, nullptr,
                            nullptr);
        wide.remove_prefix(piece);
    }
    return out;
}

// An empty result means the name cannot be used, and callers test for it before any system call. A
// NUL inside is refused because the path is passed on as a C string: "a\0b" would otherwise reach
// the file "a".
std::wstring SystemPath(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return {};
    return Widen(SanitizeUtf8(name));
}

// The system's text for an error code, without its closing full stop and line break so that it
// fits into a longer message. A code without a text gives its number, as in "error 1234".
std::string Reason(DWORD err) {
    wchar_t* message = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer, so the address of
    // `message` is passed in place of a buffer; LocalFree releases it below. IGNORE_INSERTS is
    // needed because no values for placeholders are given.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, err, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string reason;
    if (length > 0 && message != nullptr) {
        reason = Narrow(std::wstring_view(message, length), CP_UTF8);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                                   reason.back() == ' ' || reason.back() == '.')) {
            reason.pop_back();
        }
    }
    if (message != nullptr) LocalFree(message);
    if (reason.empty()) reason = "error " + std::to_string(err);
    return reason;
}

}  // namespace win32

namespace {

using win32::Narrow;
using win32::Reason;
using win32::SystemPath;
using win32::Widen;

}  // namespace

// The parameters are ignored in favour of the wide command line, which keeps characters outside
// the ANSI code page. The list starts at index 1, without the program name, and is empty if the
// run-time call fails.
std::vector<std::string> CommandLineArguments(int, char**) {
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    int new_mode = 0;
    std::vector<std::string> args;
    if (__wgetmainargs(&count, &wide, &environment, 0, &new_mode) != 0 || wide == nullptr) {
        return args;
    }
    // Each argument is converted to UTF-8, the form in which SystemPath later expects file names.
    for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i], CP_UTF8));
    return args;
}

std::string OwnPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A path that does not fit is cut and the buffer size returned, so only a result below the
        // size is a complete path. The size doubles from 260 (260, 520, 1040 and so on), and the
        // last try is made with 33280.
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return Narrow(path, CP_UTF8);
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

// True for files only: a folder, a missing name and an unusable name all give false.
bool FileThere(std::string_view name) {
    const std::wstring path = SystemPath(name);
    if (path.empty()) return false;
    // Attributes describe a link itself; opening it follows the link to its target.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    // Access 0 is enough to ask for attributes, and the full sharing flags avoid a clash with
    // other users of the file. BACKUP_SEMANTICS lets a link to a folder open as well, so that the
    // attributes of the target decide. A link whose target is gone fails to open and counts as not
    // there.
    const HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool isFile = GetFileInformationByHandle(file, &info) &&
                        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(file);
    return isFile;
}

// False both for an unusable name and when the system refuses, for example because the file does
// not exist.
bool RemoveFile(std::string_view name) {
    const std::wstring path = SystemPath(name);
    return !path.empty() && DeleteFileW(path.c_str()) != 0;
}

// USER32 is looked up when the key is first asked for, not imported: a program that never asks
// (gapfill.exe) then starts without it, which under wine saves a large part of its start-up.
bool EscapePressed() {
    using KeyState = SHORT(WINAPI*)(int);
    // Looked up once, on the first call; a failure is remembered too, and the key then counts as
    // not pressed. The library is never released, because the pointer into it stays in use.
    static const KeyState key_state = [] {
        // The flag limits the search to the system directory, so a user32.dll beside the program
        // or in the current folder is not picked up.
        const HMODULE user32 = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return user32 == nullptr ? nullptr
                                 : reinterpret_cast<KeyState>(reinterpret_cast<void*>(
                                       GetProcAddress(user32, "GetAsyncKeyState")));
    }();
    // The high bit says that the key is down at this moment; the other bits are ignored.
    return key_state != nullptr && (key_state(VK_ESCAPE) & 0x8000) != 0;
}

namespace {

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

// INVALID_HANDLE_VALUE stands for no open file. Open stores a handle only once all its checks have
// passed, so a failed Open leaves nothing to close here.
InputFile::~InputFile() {
    if (AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(handle_));
}

// An empty name counts as missing, one with a NUL inside as unreadable. Of the system's errors
// only the two not-found codes mean missing; a locked file or denied access is unreadable.
ReadResult InputFile::Open(std::string_view name) {
    const std::wstring path = SystemPath(name);
    if (path.empty()) return name.empty() ? ReadResult::missing : ReadResult::unreadable;
    // Others may read meanwhile but not write.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        return (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
                   ? ReadResult::missing
                   : ReadResult::unreadable;
    }
    LARGE_INTEGER size{};
    // Pipes, consoles and other devices are refused, as they have no size to announce. The handle
    // is not yet in `handle_`, so it must be closed here.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        CloseHandle(file);
        return ReadResult::unreadable;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    return ReadResult::ok;
}

// Success with `got` at 0 means the end of the file. A count below `size` does not, so callers
// must loop, as ReadInto does. On failure `got` is left untouched.
bool InputFile::Read(char* buffer, std::size_t size, std::size_t& got) {
    DWORD n = 0;
    // ReadFile takes a 32-bit count. A request for 5 GiB is cut to 1 GiB, and the caller's next
    // round fetches more.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(AsHandle(handle_), buffer, want, &n, nullptr)) return false;
    got = n;
    return true;
}

// The bytes are left uninitialised. `data_` is copied from `block_`, so `block_` must be declared
// before it in the class.
LargeBuffer::LargeBuffer(std::size_t size) : block_(new char[size]), data_(block_), size_(size) {}

LargeBuffer::~LargeBuffer() {
    delete[] block_;
}

// Goes through the checks of InputFile::Open again to put its failure into words, so the two must
// stay in step. The file is examined afresh, and its state may have changed since the failed
// attempt.
std::string WhyUnreadable(std::string_view name) {
    const std::wstring path = SystemPath(name);
    if (path.empty()) return name.empty() ? "no file named" : "invalid file name";
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = GetLastError();
        return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? "no such file"
                                                                          : Reason(err);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
    // Same access and sharing as in Open, so that a file held by a writer fails here with the same
    // error.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Reason(GetLastError());
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    // A disk file that opens now leaves no error code to report, hence the general wording.
    return disk ? "the file cannot be read" : "not a regular file";
}

bool AnsiIsUtf8() {
    return GetACP() == CP_UTF8;
}

namespace {

// Decodes one character at a time when a piece holds invalid bytes: a character of
// one byte, else of two (a double-byte code page's lead and trail), else U+FFFD for the byte.
void DecodeCharacterWise(std::string_view piece, std::wstring& wide, UINT code_page) {
    std::size_t pos = 0;
    while (pos < piece.size()) {
        wchar_t units[2];
        int length = 0;
        std::size_t used = 0;
        // With code page 932, the bytes 82 A0 fail as a single byte, since 82 is only a lead, and
        // succeed as a pair. If neither works, just one byte is given up, so a valid character
        // right behind a bad byte is still decoded.
        for (std::size_t take = 1; take <= 2 && pos + take <= piece.size() && length == 0; ++take) {
            length = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, piece.data() + pos,
                                         static_cast<int>(take), units, 2);
            used = take;
        }
        if (length > 0) {
            wide.append(units, static_cast<std::size_t>(length));
            pos += used;
        } else {
            wide += L'\xFFFD';
            ++pos;
        }
    }
}

// MB_ERR_INVALID_CHARS makes the call fail on a bad byte instead of replacing it in the system's
// own way, so only pieces with bad bytes take the slow path. An empty piece also measures 0 and
// comes out empty.
std::wstring DecodeAnsi(std::string_view piece, UINT code_page = CP_ACP) {
    std::wstring wide;
    const int inLength = static_cast<int>(piece.size());
    const int length =
        MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, piece.data(), inLength, nullptr, 0);
    if (length > 0) {
        wide.resize(static_cast<std::size_t>(length));
        MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, piece.data(), inLength, wide.data(),
                            length);
    } else {
        DecodeCharacterWise(piece, wide, code_page);
    }
    return wide;
}

// Calls `convert` for pieces of a converted stretch short enough for the int lengths of the
// conversion calls; cut after a line break where possible, since a line of a gigabyte is no
// text anyway.
template <typename Convert>
void InPieces(std::string_view stretch, Convert&& convert) {
    while (stretch.size() > kMaxPiece) {
        // CR and LF are never the second byte of a double-byte character, so a cut behind one
        // splits no character. The search includes index kMaxPiece itself, so a piece may be one
        // byte longer than kMaxPiece, still far below the int limit.
        std::size_t cut = stretch.find_last_of("\r\n", kMaxPiece);
        cut = cut == std::string_view::npos ? kMaxPiece : cut + 1;
        convert(stretch.substr(0, cut));
        stretch.remove_prefix(cut);
    }
    // The rest, or the whole stretch if it was short; it may be empty, which `convert` has to
    // accept.
    convert(stretch);
}

}  // namespace

// Appends to `out` and keeps what is there. ASCII runs are copied as they are, and only the others
// take the way through UTF-16. When the ANSI code page is UTF-8, replacing ill-formed sequences is
// all that is needed.
void AppendAnsiAsUtf8(std::string_view bytes, std::string& out) {
    if (AnsiIsUtf8()) {
        out += SanitizeUtf8(bytes);
        return;
    }
    ForEachLineRun(
        bytes, [&out](std::string_view ascii) { out += ascii; },
        [&out](std::string_view line) {
            InPieces(line,
                     [&out](std::string_view piece) { out += Narrow(DecodeAnsi(piece), CP_UTF8); });
        });
}

std::string AnsiToUtf8(std::string_view bytes) {
    std::string out;
    // Half as much again leaves room for letters that grow from one byte to two: 1000 bytes
    // reserve 1500. Text that grows more merely reallocates.
    out.reserve(bytes.size() + bytes.size() / 2);
    AppendAnsiAsUtf8(bytes, out);
    return out;
}

// Works as AppendAnsiAsUtf8 does, but with a code page of the caller's choice. ASCII runs are
// copied unconverted here too, so the code page must agree with ASCII in those bytes.
std::string CodePageToUtf8(std::string_view bytes, int code_page) {
    std::string out;
    ForEachLineRun(
        bytes, [&out](std::string_view ascii) { out += ascii; },
        [&out, code_page](std::string_view run) {
            InPieces(run, [&out, code_page](std::string_view piece) {
                out += Narrow(DecodeAnsi(piece, static_cast<UINT>(code_page)), CP_UTF8);
            });
        });
    return out;
}

// Sanitizing comes first, so both branches work on well-formed text. Otherwise the text goes
// through UTF-16, as Windows has no direct conversion between two code pages. Characters the ANSI
// code page lacks are lost to its substitute, so the way back need not restore the text.
std::string Utf8ToAnsi(std::string_view text) {
    const std::string valid = SanitizeUtf8(text);
    if (AnsiIsUtf8()) return valid;
    std::string out;
    out.reserve(valid.size());
    ForEachLineRun(
        valid, [&out](std::string_view ascii) { out += ascii; },
        [&out](std::string_view line) {
            InPieces(line, [&out](std::string_view piece) { out += Narrow(Widen(piece), CP_ACP); });
        });
    return out;
}

void PreferHugePages(void*, std::size_t) {
    // Large pages on Windows need a privilege that ordinary users lack; the hint is not needed.
}

}  // namespace g513::platform
