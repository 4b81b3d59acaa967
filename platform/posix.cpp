// The operating-system services on POSIX systems (Linux): files through the system calls and
// code page 932 through iconv.
#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/fault_injection.h"
#include "platform/line_runs.h"
#include "platform/platform.h"
#include "platform/utf8.h"

namespace g513::platform {

namespace {

// A path as the system calls take it; empty when the name cannot name a file at all
// (empty, or holding a NUL that would silently shorten it).
std::string SystemPath(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return {};
    return std::string(name);
}

std::string Reason(int err) {
    return std::strerror(err);
}

}  // namespace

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
    return !path.empty() && unlink(path.c_str()) == 0;
}

bool EscapePressed() {
    return false;
}

namespace {

// Reads from `fd` until end of file, first into the size fstat announced, then onwards in case
// the file grew meanwhile.
bool ReadToEnd(int fd, std::size_t expected, std::string& bytes) {
    const std::size_t size = expected == 0 ? 4096 : expected + 1;
    bytes.reserve(size);
    PreferHugePages(bytes.data(), bytes.capacity());
    bytes.resize(size);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return true;
}

}  // namespace

ReadResult ReadWholeFile(std::string_view name, std::string& bytes) {
    bytes.clear();
    const std::string path = SystemPath(name);
    if (path.empty()) return name.empty() ? ReadResult::missing : ReadResult::unreadable;
    // Non-blocking so that a named pipe in the file's place cannot hang the open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::missing : ReadResult::unreadable;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              ReadToEnd(fd, static_cast<std::size_t>(st.st_size), bytes);
    ok = close(fd) == 0 && ok;
    if (!ok) {
        bytes.clear();
        return ReadResult::unreadable;
    }
    return ReadResult::ok;
}

namespace {

struct PathParts {
    std::string folder;  // with its trailing '/', empty for the current folder
    std::string file;
};

PathParts SplitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string FolderForMessage(const PathParts& parts) {
    if (parts.folder.empty()) return ".";
    if (parts.folder.size() == 1) return parts.folder;
    return parts.folder.substr(0, parts.folder.size() - 1);
}

// Enough of the target's name to tell whose temporary file it is, short enough that the
// temporary name stays within the system's limit when the target's own name is at it.
constexpr std::size_t kTempStemLength = 64;

// The temporary file being written: a hidden name beside the target, unique to this process
// and call, so that concurrent writers never share one.
struct TempFile {
    std::string target;
    std::string path;
    int fd = -1;
};

// The error an injected fault reports: its own, else the step's natural one.
int InjectedError(const WriteFault& fault, int natural) {
    return fault.error != 0 ? fault.error : natural;
}

bool CreateTemp(const PathParts& target, const std::string& targetPath, TempFile& temp,
                std::string& reason) {
    static std::atomic<unsigned> counter{0};
    temp.target = targetPath;
    if (const auto fault = fault_injection::Take(targetPath, WriteStep::create_temp)) {
        reason = "cannot create temporary file in " + FolderForMessage(target) + ": " +
                 Reason(InjectedError(*fault, EIO));
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp.path = target.folder + "." + target.file.substr(0, kTempStemLength) + "." +
                    std::to_string(getpid()) + "." + std::to_string(counter.fetch_add(1)) + ".tmp";
        temp.fd = open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temp.fd >= 0) break;
        if (errno != EEXIST) {
            reason = "cannot create temporary file in " + FolderForMessage(target) + ": " +
                     Reason(errno);
            return false;
        }
    }
    if (temp.fd < 0) {
        reason = "cannot create temporary file in " + FolderForMessage(target) +
                 ": no free temporary name";
        return false;
    }
    // The replacement keeps the permissions of the file it replaces.
    struct stat st {};
    if (stat(targetPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        fchmod(temp.fd, st.st_mode & 07777);
    }
    return true;
}

bool WriteAll(const TempFile& temp, std::string_view bytes, std::string& reason) {
    const auto fault = fault_injection::Take(temp.target, WriteStep::write);
    if (fault) bytes = bytes.substr(0, fault->bytes_before_failure);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(temp.fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = "cannot write " + temp.path + ": " + Reason(errno);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (fault) {
        reason = "cannot write " + temp.path + ": " + Reason(InjectedError(*fault, ENOSPC));
        return false;
    }
    return true;
}

bool Flush(const TempFile& temp, std::string& reason) {
    if (const auto fault = fault_injection::Take(temp.target, WriteStep::flush)) {
        reason = "cannot flush " + temp.path + ": " + Reason(InjectedError(*fault, EIO));
        return false;
    }
    if (fsync(temp.fd) == 0) return true;
    reason = "cannot flush " + temp.path + ": " + Reason(errno);
    return false;
}

bool Close(TempFile& temp, std::string& reason) {
    int result = close(temp.fd);
    int err = errno;
    temp.fd = -1;
    // Like a real failing close, an injected one has released the descriptor all the same.
    if (const auto fault = fault_injection::Take(temp.target, WriteStep::close)) {
        result = -1;
        err = InjectedError(*fault, EIO);
    }
    if (result == 0) return true;
    reason = "cannot close " + temp.path + ": " + Reason(err);
    return false;
}

bool RenameOver(const TempFile& temp, const std::string& targetPath, std::string& reason) {
    if (const auto fault = fault_injection::Take(targetPath, WriteStep::rename)) {
        reason = "cannot replace " + targetPath + ": " + Reason(InjectedError(*fault, EIO));
        return false;
    }
    if (rename(temp.path.c_str(), targetPath.c_str()) == 0) return true;
    reason = "cannot replace " + targetPath + ": " + Reason(errno);
    return false;
}

// Makes the rename itself durable; a folder that cannot be synced leaves the file written all
// the same, so a failure here is not one of the write.
void SyncFolder(const PathParts& target) {
    const std::string folder = target.folder.empty() ? "." : target.folder;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

void Discard(TempFile& temp) {
    if (temp.fd >= 0) close(temp.fd);
    temp.fd = -1;
    unlink(temp.path.c_str());
}

}  // namespace

bool WriteFileAtomically(std::string_view name, std::string_view bytes, std::string* error) {
    std::string reason;
    const std::string path = SystemPath(name);
    const PathParts parts = SplitPath(path);
    if (path.empty() || parts.file.empty()) {
        if (error) *error = "invalid file name \"" + std::string(name) + "\"";
        return false;
    }
    TempFile temp;
    if (!CreateTemp(parts, path, temp, reason)) {
        if (error) *error = reason;
        return false;
    }
    const bool ok = WriteAll(temp, bytes, reason) && Flush(temp, reason) && Close(temp, reason) &&
                    RenameOver(temp, path, reason);
    if (!ok) {
        Discard(temp);
        if (error) *error = reason;
        return false;
    }
    SyncFolder(parts);
    return true;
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
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[4096];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t result = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            const int err = errno;
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (result != static_cast<std::size_t>(-1) || err == E2BIG) continue;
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

std::string AnsiToUtf8(std::string_view bytes) {
    thread_local Converter decoder("UTF-8", kAnsiCodePage);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    const auto replaceByte = [&out](std::string_view) -> std::size_t {
        out += utf8::kReplacement;
        return 1;
    };
    ForEachLineRun(
        bytes, [&out](std::string_view ascii) { out += ascii; },
        [&](std::string_view line) {
            if (decoder.usable()) {
                decoder.Run(line, out, replaceByte);
                return;
            }
            for (const char c : line) {
                if (static_cast<unsigned char>(c) < 0x80) {
                    out += c;
                } else {
                    out += utf8::kReplacement;
                }
            }
        });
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

void PreferHugePages(void* block, std::size_t bytes) {
    constexpr std::uintptr_t kHugePage = 2u << 20;
    if (bytes < 2 * kHugePage) return;
    const std::uintptr_t begin =
        (reinterpret_cast<std::uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace g513::platform
