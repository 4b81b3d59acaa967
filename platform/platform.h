// The few operating-system services the program needs, behind one interface with a POSIX and a
// Win32 implementation. Paths and texts are UTF-8; the Win32 side converts to wide strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace g513::platform {

// Full path of the running program's own file.
std::string OwnPath();

// True when a file (not a folder) of that name exists; a symbolic link is judged by its target.
bool FileThere(std::string_view name);

// Deletes the file; false for an empty name or when the deletion fails. Never throws.
bool RemoveFile(std::string_view name);

// True while the Escape key is held down at the moment of the call; never on systems without
// a keyboard state to ask (the terminal build).
bool EscapePressed();

enum class ReadResult { ok, missing, unreadable };

// Reads the whole file in one piece. A folder or a file that cannot be opened or read is
// `unreadable`; `bytes` is then empty.
ReadResult ReadWholeFile(std::string_view path, std::string& bytes);

// Writes `bytes` to `path` so that `path` is never left partly written: the bytes go to a
// temporary file in the same folder, which is flushed and renamed over `path`. On failure the
// temporary file is removed, `path` is left as it was and `error` (when given) says why.
bool WriteFileAtomically(std::string_view path, std::string_view bytes, std::string* error);

// The system's ANSI code page: the Windows one (CP_ACP), elsewhere code page 932.
// Decoding turns bytes that are invalid in the code page into U+FFFD; encoding turns
// characters the code page cannot hold into its default character.
std::string AnsiToUtf8(std::string_view bytes);
std::string Utf8ToAnsi(std::string_view utf8);

// True when the ANSI code page is UTF-8 itself (code page 65001).
bool AnsiIsUtf8();

// Asks the system to back a large, not yet touched block with huge pages. On virtual machines a
// page fault can cost tens of microseconds, and a million-line selection touches tens of
// thousands of small pages; with huge pages it touches a few dozen. Only a hint: it does
// nothing where the system has no such pages or the block is small.
void PreferHugePages(void* block, std::size_t bytes);

// Room for n elements in `v`, asked to be backed by huge pages (see PreferHugePages): for the
// large working tables that are filled once.
template <class T>
void ReserveInHugePages(std::vector<T>& v, std::size_t n) {
    v.reserve(n);
    PreferHugePages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

// Asks for the memory at p to be brought into the cache ahead of a read; a hint only.
inline void PrefetchForReading(const void* p) {
    __builtin_prefetch(p, 0, 3);
}

}  // namespace g513::platform
