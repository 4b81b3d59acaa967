// SPDX-License-Identifier: MIT
// The few operating-system services the program needs, behind one interface with a POSIX and a
// Win32 implementation. Paths and texts are UTF-8; the Win32 side converts to wide strings.
// A call that can fail and say why returns false and puts the reason into `*error` when `error`
// is given: the one form of errors of the library, its own steps included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace g513::platform {

// Full path of the running program's own file.
std::string OwnPath();

// The arguments the program was started with, after its own name, in UTF-8. On Windows they are
// taken from the wide command line, since `argv` holds them in the ANSI code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// True when a file (not a folder) of that name exists; a symbolic link is judged by its target.
bool FileThere(std::string_view name);

// Deletes the file; false for an empty name or when the deletion fails. Never throws.
bool RemoveFile(std::string_view name);

// True while the Escape key is held down at the moment of the call; never on systems without
// a keyboard state to ask (the terminal build).
bool EscapePressed();

// `out_of_memory`: the file is there but too large for the memory left to read it.
enum class ReadResult { ok, missing, unreadable, out_of_memory };

// Reads the whole file in one piece. A folder or a file that cannot be opened or read is
// `unreadable`; `bytes` is then empty.
ReadResult ReadWholeFile(std::string_view path, std::string& bytes);

// Reads no more than the first `limit` bytes of the file, for a small file that must not cost
// more than that whatever has been put in its place.
ReadResult ReadFileStart(std::string_view path, std::size_t limit, std::string& bytes);

// Why a file cannot be read, in words for a message: "no such file", "it is a folder", "not a
// regular file" or the system's reason. Asked after a read has failed.
std::string WhyUnreadable(std::string_view path);

// A file read from its start to its end by a caller that takes it in pieces rather than holding
// it whole. While it is open, others may read the file but not write it (where the system can
// refuse them).
class InputFile {
  public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens a file as ReadWholeFile does: a folder, a device or a pipe is `unreadable`, and a
    // pipe is never waited on.
    ReadResult Open(std::string_view path);
    // The file's size when it was opened; the reads go on to its end, wherever that is then.
    std::uint64_t SizeWhenOpened() const { return size_; }
    // Reads up to `size` bytes into `buffer`; `got` is 0 at the end of the file. False when the
    // read fails.
    bool Read(char* buffer, std::size_t size, std::size_t& got);

  private:
    std::intptr_t handle_ = -1;  // the descriptor or handle; -1 while none is open
    std::uint64_t size_ = 0;
};

// A working buffer of a fixed size for large texts, aligned and advised so that huge pages can
// back it whole (see PreferHugePages): a buffer that a run fills once costs one page fault per
// 2 MiB instead of one per 4 KiB. Its bytes start undefined.
class LargeBuffer {
  public:
    explicit LargeBuffer(std::size_t size);
    ~LargeBuffer();
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    char* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    char* block_;  // what was allocated; data_ is its aligned part
    char* data_;
    std::size_t size_;
};

// Writes `bytes` to `path` so that `path` is never left partly written: the bytes go to a
// temporary file in the folder of the file `path` names (a symbolic link is followed), which is
// flushed, given the old file's permissions and, where the process may, its owner, and renamed
// over it. Hard links of the old file keep the old contents. A device, pipe or socket is written
// straight through instead. On failure the temporary file is removed, `path` is left as it was
// and `error` (when given) says which step failed and why. A signal that ends the process during
// the save (interrupt, termination, hang-up, file-size limit) removes the temporary file first.
bool WriteFileAtomically(std::string_view path, std::string_view bytes, std::string* error);

struct FileContents {
    std::string_view path;
    std::string_view bytes;
};

inline constexpr std::size_t kMaxFilesTogether = 8;

// Like WriteFileAtomically for several files (at most kMaxFilesTogether) that belong together:
// every file is complete in its temporary file before the first is renamed, and should a rename
// fail, the files renamed before get their old contents back. So either every file is written
// or none is changed; only a device, pipe or socket, written before the renames, cannot be
// taken back. On failure `failed` (when given) is the index of the file whose step failed.
bool WriteFilesTogether(std::span<const FileContents> files, std::string* error,
                        std::size_t* failed);

// True when `path` names an existing device, pipe or socket, which a save writes straight
// through, so that a failure may leave part of the bytes delivered.
bool WritesStraightThrough(std::string_view path);

// False when `path` names an existing file (a link followed) that this process may not write:
// without write permission for its user on POSIX systems, with the read-only attribute on
// Windows. A save replaces such a file all the same, as it needs only the folder's permission:
// a caller that must not do so asks first. A file that does not exist yet is writable here.
bool MayWrite(std::string_view path);

// True when the two paths name the same file, whatever their texts: the same existing file
// (links followed, hard links included), or the same name in the same folder for a file that
// does not exist yet.
bool SameFile(std::string_view a, std::string_view b);

// The system's ANSI code page: the Windows one (CP_ACP), elsewhere code page 932.
// Decoding turns bytes that are invalid in the code page into U+FFFD; encoding turns
// characters the code page cannot hold into its default character.
std::string AnsiToUtf8(std::string_view bytes);
std::string Utf8ToAnsi(std::string_view utf8);
// AnsiToUtf8, appending to `out`.
void AppendAnsiAsUtf8(std::string_view bytes, std::string& out);

// True when the ANSI code page is UTF-8 itself (code page 65001).
bool AnsiIsUtf8();

// Decodes the bytes of a numbered Windows code page (1252, 932, 936, 949, 950, 437, ...) into
// UTF-8, as AnsiToUtf8 does the ANSI code page's: for texts of files that name their own code
// page. Where the system lacks the code page, ASCII is kept and every other byte is U+FFFD.
std::string CodePageToUtf8(std::string_view bytes, int code_page);

// The size of a huge page where the system has them.
inline constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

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

// ReserveInHugePages with room of half a huge page or more rounded up to whole huge pages: the
// programs back such a block with huge pages from its first byte to its last
// (large_blocks.cpp), while a smaller block, or the part of a block beyond its last whole huge
// page, faults in 4 KiB at a time. The price is memory: the last huge page is held whole once
// it is touched.
template <class T>
void ReserveWholeHugePages(std::vector<T>& v, std::size_t n) {
    if (n * sizeof(T) < kHugePageSize / 2) return ReserveInHugePages(v, n);
    const std::size_t pages = (n * sizeof(T) + kHugePageSize - 1) / kHugePageSize;
    ReserveInHugePages(v, (pages * kHugePageSize + sizeof(T) - 1) / sizeof(T));
}

// `v` resized to n elements (new ones value-initialised, so zero for numbers), its room reserved
// by ReserveWholeHugePages first.
template <class T>
void ResizeInWholeHugePages(std::vector<T>& v, std::size_t n) {
    ReserveWholeHugePages(v, n);
    v.resize(n);
}

// Asks for the memory at p to be brought into the cache ahead of a read; a hint only.
inline void PrefetchForReading(const void* p) {
    __builtin_prefetch(p, 0, 3);
}

}  // namespace g513::platform
