// SPDX-License-Identifier: MIT
// The operating-system services on POSIX systems (Linux): files through the system calls and
// code page 932 through iconv.
#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/line_runs.h"
#include "platform/platform.h"
#include "platform/posix_detail.h"
#include "platform/utf8.h"

namespace g513::platform {

namespace {

using posix::Reason;
using posix::SystemPath;

}  // namespace

// The program's own name at argv[0] is skipped, so argc must be at least 1 for the range to be
// valid.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

// readlink neither ends the text with a NUL nor reports that it was cut, so a result that fills
// the buffer counts as possibly cut: 256 bytes read into 256 are read again into 512. Empty when
// the link cannot be read.
std::string OwnPath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

bool FileThere(std::string_view name) {
    const std::string path = SystemPath(name);
    if (path.empty()) return false;
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(std::string_view name) {
    const std::string path = SystemPath(name);
    // unlink takes away the name itself, so for a symbolic link the link goes and its target
    // stays.
    return !path.empty() && unlink(path.c_str()) == 0;
}

bool EscapePressed() {
    return false;
}

InputFile::~InputFile() {
    // 0 is a valid descriptor, which is why -1 stands for none.
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

ReadResult InputFile::Open(std::string_view name) {
    const std::string path = SystemPath(name);
    // SystemPath gives an empty path for two reasons: an empty name is reported as missing, one
    // holding a NUL as unreadable.
    if (path.empty()) return name.empty() ? ReadResult::missing : ReadResult::unreadable;
    // Non-blocking so that a named pipe in the file's place cannot hang the open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // ENOTDIR means that a part of the path before the last is not a folder, so no file can
        // exist under it.
        return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::missing : ReadResult::unreadable;
    }
    struct stat st {};
    // Asked of the open descriptor rather than the path, so the answer holds for the very file
    // that will be read, even if the name is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ReadResult::unreadable;
    }
    handle_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    return ReadResult::ok;
}

// A call may deliver fewer bytes than asked before the end, so only a `got` of 0 marks it. A read
// interrupted by a signal is repeated; on failure `got` is left unchanged.
bool InputFile::Read(char* buffer, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t n = read(static_cast<int>(handle_), buffer, size);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return true;
        }
        if (errno != EINTR) return false;
    }
}

LargeBuffer::LargeBuffer(std::size_t size) : size_(size) {
    // The mask works because the huge page size is a power of two. A size of 3 MiB is rounded to 4
    // MiB and 6 MiB are allocated: the aligned start lies less than 2 MiB into the block, so the 4
    // MiB after it always fit. size_ stays at 3 MiB.
    const std::size_t rounded = (size + kHugePageSize - 1) & ~(kHugePageSize - 1);
    block_ = new char[rounded + kHugePageSize];
    data_ = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(block_) + kHugePageSize - 1) &
                                    ~(kHugePageSize - 1));
    // Must come before anything touches the buffer; new char[] leaves the bytes unwritten.
    PreferHugePages(data_, rounded);
}

LargeBuffer::~LargeBuffer() {
    // Only the pointer that new gave may be deleted, not the aligned data_.
    delete[] block_;
}

// Looks at the path afresh, so the file may have changed since the read failed; when nothing is
// wrong any more, the general last answer is given.
std::string WhyUnreadable(std::string_view name) {
    const std::string path = SystemPath(name);
    if (path.empty()) return name.empty() ? "no file named" : "invalid file name";
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? "no such file" : Reason(errno);
    }
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Reason(errno);
    close(fd);
    return "the file cannot be read";
}

namespace {

// One iconv conversion direction, opened on first use and kept for the thread's lifetime.
// `usable` is false when the system lacks the code page; the callers then fall back to
// replacement characters.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (usable()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `in`, appending to `out`. `onError(rest)` is called at every byte sequence that
    // cannot be converted; it appends its replacement and returns how many bytes to skip.
    template <typename OnError>
    void Run(std::string_view in, std::string& out, OnError&& onError) {
        // Returns the descriptor to its initial state, since it is kept between calls and an
        // earlier text must not affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[4096];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t result = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // Saved at once, because the append below may allocate and change errno.
            const int err = errno;
            // What was converted before the stop goes out first, so that a replacement lands in
            // its right place.
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            // E2BIG only means that the buffer is full: src and srcLeft have moved on, and the
            // next round starts with an empty buffer.
            if (result != static_cast<std::size_t>(-1) || err == E2BIG) continue;
            // EINVAL is a sequence cut off by the end of the input, EILSEQ an invalid one; after
            // any other error the rest is dropped. onError must return between 1 and srcLeft: 0
            // would loop forever, and more would wrap srcLeft round.
            const std::size_t skip =
                err == EINVAL || err == EILSEQ ? onError(std::string_view(src, srcLeft)) : srcLeft;
            src += skip;
            srcLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
    }

  private:
    iconv_t cd_;
};

constexpr const char* kAnsiCodePage = "CP932";

}  // namespace

void AppendAnsiAsUtf8(std::string_view bytes, std::string& out) {
    // One per thread, as a descriptor carries conversion state that threads cannot share.
    thread_local Converter decoder("UTF-8", kAnsiCodePage);
    const auto replaceByte = [&out](std::string_view) -> std::size_t {
        out += utf8::kReplacement;
        // Only one byte is skipped, so the next gets its own chance: 0x81 0x20 becomes U+FFFD and
        // a space.
        return 1;
    };
    ForEachLineRun(
        bytes, [&out](std::string_view ascii) { out += ascii; },
        [&](std::string_view line) {
            if (decoder.usable()) {
                decoder.Run(line, out, replaceByte);
                return;
            }
            // Without a converter bytes are judged singly, so a double-byte character with an
            // ASCII trail byte, such as 0x83 0x41, becomes U+FFFD and "A".
            for (const char c : line) {
                if (static_cast<unsigned char>(c) < 0x80) {
                    out += c;
                } else {
                    out += utf8::kReplacement;
                }
            }
        });
}

std::string AnsiToUtf8(std::string_view bytes) {
    std::string out;
    // A two-byte character usually takes three bytes in UTF-8, hence half as much again; the
    // string still grows if that is too little.
    out.reserve(bytes.size() + bytes.size() / 2);
    AppendAnsiAsUtf8(bytes, out);
    return out;
}

std::string Utf8ToAnsi(std::string_view text) {
    thread_local Converter encoder(kAnsiCodePage, "UTF-8");
    std::string out;
    out.reserve(text.size());
    // An ill-formed sequence and a character the code page lacks both become the code page's
    // default character.
    const auto replaceCharacter = [&out](std::string_view rest) -> std::size_t {
        out += '?';
        // Skips the whole sequence, so a character of three bytes gives one question mark, not
        // three.
        return utf8::SequenceAt(rest, 0).length;
    };
    ForEachLineRun(
        text, [&out](std::string_view ascii) { out += ascii; },
        [&](std::string_view line) {
            if (encoder.usable()) {
                encoder.Run(line, out, replaceCharacter);
                return;
            }
            for (std::size_t i = 0; i < line.size();) {
                if (static_cast<unsigned char>(line[i]) < 0x80) {
                    out += line[i++];
                } else {
                    i += replaceCharacter(line.substr(i));
                }
            }
        });
    return out;
}

bool AnsiIsUtf8() {
    return false;
}

std::string CodePageToUtf8(std::string_view bytes, int code_page) {
    // Few files name more than one code page: the converter of the last one is kept.
    thread_local int open_page = -1;
    thread_local std::unique_ptr<Converter> decoder;
    if (code_page != open_page) {
        // The number is recorded only after the converter is made, so an exception here leaves the
        // old pair matching. A converter for a page the system lacks is kept too, and not opened
        // again for each text.
        decoder = std::make_unique<Converter>("UTF-8", ("CP" + std::to_string(code_page)).c_str());
        open_page = code_page;
    }
    std::string out;
    const auto replaceByte = [&out](std::string_view) -> std::size_t {
        out += utf8::kReplacement;
        return 1;
    };
    ForEachLineRun(
        bytes, [&out](std::string_view ascii) { out += ascii; },
        [&](std::string_view run) {
            if (decoder->usable()) return decoder->Run(run, out, replaceByte);
            for (const char c : run) {
                if (static_cast<unsigned char>(c) < 0x80) {
                    out += c;
                } else {
                    out += utf8::kReplacement;
                }
            }
        });
    return out;
}

void PreferHugePages(void* block, std::size_t bytes) {
    if (bytes < kHugePageSize) return;
    // The start is rounded up and the end down, so the advice never reaches memory outside the
    // block: 6 MiB starting at address 3 MiB gives the range from 4 to 8 MiB.
    const std::uintptr_t begin =
        (reinterpret_cast<std::uintptr_t>(block) + kHugePageSize - 1) & ~(kHugePageSize - 1);
    const std::uintptr_t end =
        (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kHugePageSize - 1);
    // A block of 2 MiB or more may still hold no whole aligned huge page: 2 MiB from address 1 MiB
    // leaves an empty range. The result is ignored, as this is only a hint.
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace g513::platform
