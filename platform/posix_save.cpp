// SPDX-License-Identifier: MIT
// Saving files on POSIX systems so that no failed or interrupted save leaves a target partly
// written or gone: a regular target is written to a temporary file in its own folder, flushed,
// given the old file's owner and permissions and renamed over it; a device, pipe or socket is
// written straight through. Symbolic links are followed, so the file a link names is replaced
// and the link stays. The same resolution of a path tells whether two paths name one file.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fault_injection.h"
#include "platform/platform.h"
#include "platform/posix_detail.h"
#include "platform/save_order.h"

namespace g513::platform {

namespace {

using posix::Reason;
using posix::SystemPath;

// ---- A save ended by a signal: rolled back, and its leftovers removed

// The signals that end a process by default and can arrive during a long save: Ctrl+C, kill and
// a closed terminal. A file-size limit that a write exceeds (SIGXFSZ) is ignored while saving
// instead, so that the write fails and the save ends with its message.
constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

using CleanupSlot = save_order::CleanupSlot<char>;

std::array<CleanupSlot, kMaxFilesTogether> g_slots{};
std::array<struct sigaction, kEndingSignals.size()> g_previous_actions{};

// The whole set of files comes back as it was: the targets replaced so far, the last first, get
// their old contents back (or go, where they are new); then the temporary files and the copies
// go.
void RollBackAndResignal(int signal) {
    for (auto it = g_slots.rbegin(); it != g_slots.rend(); ++it) {
        const char* target = it->replaced.exchange(nullptr);
        if (target == nullptr) continue;
        if (const char* copy = it->copy.exchange(nullptr)) {
            rename(copy, target);
        } else if (it->was_new) {
            unlink(target);
        }
    }
    for (CleanupSlot& slot : g_slots) {
        if (const char* path = slot.temp.exchange(nullptr)) unlink(path);
        if (const char* path = slot.copy.exchange(nullptr)) unlink(path);
    }
    for (std::size_t k = 0; k < kEndingSignals.size(); ++k) {
        if (kEndingSignals[k] == signal) sigaction(signal, &g_previous_actions[k], nullptr);
    }
    // Blocked until this handler returns; then the previous action (the default: the end of
    // the process with the signal's own status) takes it.
    raise(signal);
}

sigset_t EndingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kEndingSignals) sigaddset(&set, s);
    return set;
}

// The handler in place for the length of one save, for every ending signal the process does
// not ignore, and SIGXFSZ ignored; the previous actions come back afterwards.
class LeftoverCleanup {
  public:
    LeftoverCleanup() {
        struct sigaction ours {};
        ours.sa_handler = RollBackAndResignal;
        ours.sa_mask = EndingSignalSet();
        for (std::size_t k = 0; k < kEndingSignals.size(); ++k) {
            struct sigaction& previous = g_previous_actions[k];
            if (sigaction(kEndingSignals[k], nullptr, &previous) != 0) continue;
            if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
            installed_[k] = sigaction(kEndingSignals[k], &ours, nullptr) == 0;
        }
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        size_limit_ignored_ = sigaction(SIGXFSZ, &ignore, &size_limit_previous_) == 0;
    }
    ~LeftoverCleanup() {
        for (CleanupSlot& slot : g_slots) {
            slot.temp = nullptr;
            slot.copy = nullptr;
            slot.replaced = nullptr;
        }
        for (std::size_t k = 0; k < kEndingSignals.size(); ++k) {
            if (installed_[k]) sigaction(kEndingSignals[k], &g_previous_actions[k], nullptr);
        }
        if (size_limit_ignored_) sigaction(SIGXFSZ, &size_limit_previous_, nullptr);
    }
    LeftoverCleanup(const LeftoverCleanup&) = delete;
    LeftoverCleanup& operator=(const LeftoverCleanup&) = delete;

  private:
    std::array<bool, kEndingSignals.size()> installed_{};
    struct sigaction size_limit_previous_ {};
    bool size_limit_ignored_ = false;
};

// Holds the ending signals back on this thread while a file is created and entered into its
// cleanup slot, so that no signal falls between the two.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld() {
        const sigset_t set = EndingSignalSet();
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

// A reader of a pipe or socket that goes away makes the write fail with EPIPE instead of
// ending the process, for the length of a save.
class BrokenPipeAsError {
  public:
    BrokenPipeAsError() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        active_ = sigaction(SIGPIPE, nullptr, &previous_) == 0 &&
                  !(previous_.sa_flags & SA_SIGINFO) && previous_.sa_handler == SIG_DFL &&
                  sigaction(SIGPIPE, &ignore, nullptr) == 0;
    }
    ~BrokenPipeAsError() {
        if (active_) sigaction(SIGPIPE, &previous_, nullptr);
    }
    BrokenPipeAsError(const BrokenPipeAsError&) = delete;
    BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

  private:
    struct sigaction previous_ {};
    bool active_ = false;
};

// ---- Targets

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    return path.substr(FolderOf(path).size());
}

std::string FolderForMessage(const std::string& path) {
    const std::string folder = FolderOf(path);
    if (folder.empty()) return ".";
    return folder.size() == 1 ? folder : folder.substr(0, folder.size() - 1);
}

bool ReadLink(const std::string& link, std::string& text) {
    text.assign(256, '\0');
    for (;;) {
        const ssize_t n = readlink(link.c_str(), text.data(), text.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            return true;
        }
        text.resize(text.size() * 2);
    }
}

// The name a new file gets when it is created through `path`: the path itself, or the name at
// the end of a chain of links that leads nowhere yet.
bool FollowDanglingLinks(const std::string& path, std::string& end, std::string* error) {
    constexpr int kMaxLinks = 40;  // as the system's own limit on a chain of links
    end = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st {};
        if (lstat(end.c_str(), &st) != 0) {
            if (errno == ENOENT) return true;
            *error = Reason(errno) + " while looking up " + end;
            return false;
        }
        if (!S_ISLNK(st.st_mode)) return true;
        std::string link;
        if (!ReadLink(end, link)) {
            *error = Reason(errno) + " while following the link " + end;
            return false;
        }
        end = !link.empty() && link[0] == '/' ? link : FolderOf(end) + link;
    }
    *error = Reason(ELOOP) + " while following the link " + path;
    return false;
}

struct Target {
    std::string given;  // as the caller named it: faults match it, messages name it
    std::string path;   // where the bytes go, links followed
    bool exists = false;
    bool straight = false;  // a device, pipe or socket: written through its own name
    struct stat st {};
};

bool Resolve(std::string_view name, Target& t, std::string* error) {
    t.given = std::string(name);
    const std::string path = SystemPath(name);
    if (path.empty() || path.back() == '/') {
        *error = "invalid file name \"" + t.given + "\"";
        return false;
    }
    if (stat(path.c_str(), &t.st) == 0) {
        t.exists = true;
        if (S_ISDIR(t.st.st_mode)) {
            *error = t.given + " is a folder";
            return false;
        }
        if (!S_ISREG(t.st.st_mode)) {
            t.straight = true;
            t.path = path;
            return true;
        }
        const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                               &std::free);
        if (!real) {
            *error = Reason(errno) + " while resolving " + t.given;
            return false;
        }
        t.path = real.get();
        return true;
    }
    if (errno != ENOENT) {
        *error = Reason(errno) + " while looking up " + t.given;
        return false;
    }
    return FollowDanglingLinks(path, t.path, error);
}

// ---- Steps of a save

// The error an injected fault reports: its own, else the step's natural one.
int InjectedError(const WriteFault& fault, int natural) {
    return fault.error != 0 ? fault.error : natural;
}

bool WriteAll(int fd, const std::string& given, const std::string& where, std::string_view bytes,
              std::string* error) {
    const auto fault = fault_injection::Take(given, WriteStep::write);
    if (fault) bytes = bytes.substr(0, std::min(bytes.size(), fault->bytes_before_failure));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = Reason(errno) + " while writing " + where;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (fault) {
        *error = Reason(InjectedError(*fault, ENOSPC)) + " while writing " + where;
        return false;
    }
    return true;
}

// Closes `fd`; like a real failing close, an injected one has released the descriptor too.
bool CloseChecked(int& fd, const std::string& given, const std::string& where, std::string* error) {
    int result = close(fd);
    int err = errno;
    fd = -1;
    if (const auto fault = fault_injection::Take(given, WriteStep::close)) {
        result = -1;
        err = InjectedError(*fault, EIO);
    }
    if (result == 0) return true;
    *error = Reason(err) + " while closing " + where;
    return false;
}

// How much of the target's name the names of the files beside it keep: short enough when the
// target's name is at the system's limit.
constexpr std::size_t kStemLength = 64;

// The start of the names of the files made beside `target`: hidden, after the target's name.
std::string SidePrefix(const std::string& target) {
    std::string prefix(1, '.');
    prefix.append(FileNameOf(target), 0, kStemLength);
    prefix += '.';
    return prefix;
}

// A name beside `target` for a file of this save: ".NAME.PID.N.tmp" for the temporary file,
// ".NAME.PID.N.old" for the second name of the replaced one. Unique to this process and call,
// so that concurrent writers never share one, and naming the process that made it.
std::string SideName(const std::string& target, const char* suffix) {
    static std::atomic<unsigned> counter{0};
    return FolderOf(target) + SidePrefix(target) + std::to_string(getpid()) + "." +
           std::to_string(counter.fetch_add(1)) + suffix;
}

// The id of the process that made a file named as SideName names them, from the part of its
// name after the prefix ("PID.N.tmp" or "PID.N.old"); 0 for any other name.
pid_t MakerOf(std::string_view rest) {
    auto digits = [&rest](uint64_t& value) {
        const std::size_t n = rest.find_first_not_of("0123456789");
        if (n == 0 || n == std::string_view::npos || n > 18) return false;
        value = std::stoull(std::string(rest.substr(0, n)));
        rest.remove_prefix(n);
        return true;
    };
    uint64_t pid = 0, number = 0;
    if (!digits(pid) || !rest.starts_with('.')) return 0;
    rest.remove_prefix(1);
    if (!digits(number) || (rest != ".tmp" && rest != ".old")) return 0;
    return pid > 0 && pid <= static_cast<uint64_t>(std::numeric_limits<pid_t>::max())
               ? static_cast<pid_t>(pid)
               : 0;
}

// Removes what saves over `target` left beside it when they were killed outright (SIGKILL, a
// power cut), which no handler could clean up: the files named as SideName names them, made
// by a process of this user that no longer runs. A file of a running process, another user's
// file or any other name is left alone.
void RemoveLeftoversOfEndedSaves(const std::string& target) {
    const std::string folder = FolderOf(target).empty() ? "." : FolderOf(target);
    const std::string prefix = SidePrefix(target);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        const pid_t maker = MakerOf(name.substr(prefix.size()));
        if (maker == 0 || maker == getpid()) continue;
        if (kill(maker, 0) == 0 || errno != ESRCH) continue;  // running, perhaps as another user
        struct stat st {};
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
            continue;
        }
        unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// One target of a save and the files made for it. Whatever has not been handed over when it is
// destroyed is removed: an unrenamed temporary file, a second name of the replaced file.
struct FileSave {
    Target target;
    std::string_view bytes;
    CleanupSlot* slot = nullptr;
    std::string temp;  // the temporary file, while it exists
    int fd = -1;
    std::string copy;  // a second name of the file it replaces, while it is needed
    bool replaced = false;

    FileSave() = default;
    FileSave(const FileSave&) = delete;
    FileSave& operator=(const FileSave&) = delete;
    ~FileSave() {
        if (fd >= 0) close(fd);
        RemoveTracked(temp, slot->temp);
        RemoveTracked(copy, slot->copy);
    }

    static void RemoveTracked(std::string& path, std::atomic<const char*>& tracked) {
        if (path.empty()) return;
        tracked = nullptr;
        unlink(path.c_str());
        path.clear();
    }
};

bool CreateTemp(FileSave& s, std::string* error) {
    const std::string folder = FolderForMessage(s.target.path);
    if (const auto fault = fault_injection::Take(s.target.given, WriteStep::create_temp)) {
        *error =
            Reason(InjectedError(*fault, EIO)) + " while creating a temporary file in " + folder;
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = SideName(s.target.path, ".tmp");
        const EndingSignalsHeld held;
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Moved, not copied: nothing between the creation and the tracking may throw.
            s.fd = fd;
            s.temp = std::move(name);
            s.slot->temp = s.temp.c_str();
            return true;
        }
        if (errno != EEXIST) {
            *error = Reason(errno) + " while creating a temporary file in " + folder;
            return false;
        }
    }
    *error = "no free temporary name in " + folder;
    return false;
}

// The replacement keeps the owner and group of the file it replaces where the process may set
// them (root may; an ordinary user may set one of its own groups), then its permissions, which
// a change of owner would clear of the set-id bits.
void KeepOwnerAndPermissions(const FileSave& s) {
    const struct stat& old = s.target.st;
    if (fchown(s.fd, old.st_uid, old.st_gid) != 0 &&
        fchown(s.fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Not allowed: the replacement belongs to this process's user, as a new file would.
    }
    fchmod(s.fd, old.st_mode & 07777);
}

bool Flush(const FileSave& s, std::string* error) {
    if (const auto fault = fault_injection::Take(s.target.given, WriteStep::flush)) {
        *error = Reason(InjectedError(*fault, EIO)) + " while flushing " + s.temp + " to disk";
        return false;
    }
    if (fsync(s.fd) == 0) return true;
    *error = Reason(errno) + " while flushing " + s.temp + " to disk";
    return false;
}

// The temporary file, complete and closed, ready to be renamed.
bool Prepare(FileSave& s, std::string* error) {
    RemoveLeftoversOfEndedSaves(s.target.path);
    if (!CreateTemp(s, error)) return false;
    if (s.target.exists) KeepOwnerAndPermissions(s);
    return WriteAll(s.fd, s.target.given, s.temp, s.bytes, error) && Flush(s, error) &&
           CloseChecked(s.fd, s.target.given, s.temp, error);
}

// A second name for the file about to be replaced, so that it can come back should a later
// target of the same save fail or a signal end it. Without one (a file system without hard
// links), it cannot.
void KeepCopy(FileSave& s) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = SideName(s.target.path, ".old");
        const EndingSignalsHeld held;
        if (link(s.target.path.c_str(), name.c_str()) == 0) {
            s.copy = std::move(name);
            s.slot->copy = s.copy.c_str();
            return;
        }
        if (errno != EEXIST) return;
    }
}

// The rename and the handler's knowledge of it go together: no signal falls between them.
bool RenameOver(FileSave& s, std::string* error) {
    int err = 0;
    if (const auto fault = fault_injection::Take(s.target.given, WriteStep::rename)) {
        err = InjectedError(*fault, EIO);
    } else {
        const EndingSignalsHeld held;
        if (rename(s.temp.c_str(), s.target.path.c_str()) == 0) {
            s.slot->temp = nullptr;
            s.slot->was_new = !s.target.exists;
            s.slot->replaced = s.target.path.c_str();
        } else {
            err = errno;
        }
    }
    if (err != 0) {
        *error = Reason(err) + " while renaming " + s.temp + " over " + s.target.path;
        return false;
    }
    s.temp.clear();
    s.replaced = true;
    return true;
}

// Undoes the rename over the target: the old contents back from their second name, or the file
// removed where there was none.
bool Restore(FileSave& s) {
    const EndingSignalsHeld held;
    if (!s.copy.empty()) {
        if (rename(s.copy.c_str(), s.target.path.c_str()) != 0) return false;
        s.slot->copy = nullptr;
        s.slot->replaced = nullptr;
        s.copy.clear();
        return true;
    }
    if (s.target.exists || unlink(s.target.path.c_str()) != 0) return false;
    s.slot->replaced = nullptr;
    return true;
}

// The save is complete: a signal from now on leaves the new files in place.
void Commit(FileSave& s) {
    s.slot->replaced = nullptr;
}

// Makes the renames themselves durable; a folder that cannot be synced leaves the files
// written all the same, so a failure here is not one of the save.
void SyncFolder(const FileSave& s) noexcept {
    try {
        const std::string folder = FolderOf(s.target.path).empty() ? "." : FolderOf(s.target.path);
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        fsync(fd);
        close(fd);
    } catch (const std::bad_alloc&) {
        // the files are written all the same
    }
}

int ConnectToSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// Opening does not wait: for a pipe without a reader, or a terminal line without a carrier,
// it fails at once; the writes then wait as for any file.
int OpenStraightThrough(const Target& t) {
    if (S_ISSOCK(t.st.st_mode)) return ConnectToSocket(t.path);
    const int fd = open(t.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool WriteStraightThrough(FileSave& s, std::string* error) {
    const BrokenPipeAsError broken_pipe;
    const Target& t = s.target;
    const std::string_view bytes = s.bytes;
    int fd = OpenStraightThrough(t);
    if (fd < 0) {
        *error = errno == ENXIO && S_ISFIFO(t.st.st_mode)
                     ? "no process reads from the pipe " + t.given
                     : Reason(errno) + " while opening " + t.given;
        return false;
    }
    if (!WriteAll(fd, t.given, t.given, bytes, error)) {
        close(fd);
        return false;
    }
    return CloseChecked(fd, t.given, t.given, error);
}

// What identifies the file a path names, links followed: the device and inode of an existing
// file, or for one yet to be created, its folder's and its own name.
struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    std::string new_name;
    bool operator==(const FileKey&) const = default;
};

std::optional<FileKey> KeyOf(std::string_view name) {
    const std::string path = SystemPath(name);
    if (path.empty()) return std::nullopt;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return FileKey{st.st_dev, st.st_ino, {}};
    if (errno != ENOENT) return std::nullopt;
    std::string end, ignored;
    if (!FollowDanglingLinks(path, end, &ignored)) return std::nullopt;
    const std::string folder = FolderOf(end).empty() ? "." : FolderOf(end);
    if (stat(folder.c_str(), &st) != 0) return std::nullopt;
    return FileKey{st.st_dev, st.st_ino, FileNameOf(end)};
}

}  // namespace

bool save_order::SaveOnThisSystem(std::span<const FileContents> files, std::string* error,
                                  std::size_t& failed) {
    const LeftoverCleanup cleanup;
    return ResolveAndReplace<FileSave>(files, g_slots, error, failed);
}

bool WritesStraightThrough(std::string_view name) {
    const std::string path = SystemPath(name);
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

bool MayWrite(std::string_view name) {
    const std::string path = SystemPath(name);
    if (path.empty()) return true;
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

bool SameFile(std::string_view a, std::string_view b) {
    const std::optional<FileKey> ka = KeyOf(a);
    const std::optional<FileKey> kb = KeyOf(b);
    return ka && kb && *ka == *kb;
}

}  // namespace g513::platform
