// SPDX-License-Identifier: MIT
// Saving files on Windows so that no failed or interrupted save leaves a target partly written
// or gone: a file on disk is written to a temporary file in its own folder, flushed, given the
// old file's attributes and moved over it; a device (NUL, COM1, a pipe under \\.\) is written
// straight through. A symbolic link or other reparse point is followed, so the file it names is
// replaced and the link stays. The same resolution of a path tells whether two paths name one
// file.
#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/platform.h"
#include "platform/save_order.h"
#include "platform/win32_detail.h"

namespace g513::platform {

namespace {

using win32::Narrow;
using win32::Reason;
using win32::SystemPath;

// ---- A save ended by Ctrl+C or the closing console: rolled back, and its leftovers removed

// The files are opened with FILE_SHARE_DELETE, so that the handler, which runs on a thread of
// its own, can delete them while they are open.
using CleanupSlot = save_order::CleanupSlot<wchar_t>;

std::array<CleanupSlot, kMaxFilesTogether> g_slots{};

// Held by the save while it moves a file and records the move, and by the handler from its
// start to the end of the process: the handler never sees a move half recorded, and the save
// moves nothing after the handler has rolled it back.
std::mutex& MoveMutex() {
    static std::mutex mutex;
    return mutex;
}

BOOL WINAPI RollBackAndRemoveLeftovers(DWORD) {
    MoveMutex().lock();  // never unlocked: the process ends
    for (auto it = g_slots.rbegin(); it != g_slots.rend(); ++it) {
        const wchar_t* target = it->replaced.exchange(nullptr);
        if (target == nullptr) continue;
        SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
        if (const wchar_t* copy = it->copy.exchange(nullptr)) {
            MoveFileExW(copy, target, MOVEFILE_REPLACE_EXISTING);
        } else if (it->was_new) {
            DeleteFileW(target);
        }
    }
    for (CleanupSlot& slot : g_slots) {
        if (const wchar_t* path = slot.temp.exchange(nullptr)) DeleteFileW(path);
        if (const wchar_t* path = slot.copy.exchange(nullptr)) DeleteFileW(path);
    }
    return FALSE;  // the next handler, in the end the system's, ends the process
}

class LeftoverCleanup {
  public:
    LeftoverCleanup() : installed_(SetConsoleCtrlHandler(RollBackAndRemoveLeftovers, TRUE) != 0) {}
    ~LeftoverCleanup() {
        if (installed_) SetConsoleCtrlHandler(RollBackAndRemoveLeftovers, FALSE);
        for (CleanupSlot& slot : g_slots) {
            slot.temp = nullptr;
            slot.copy = nullptr;
            slot.replaced = nullptr;
        }
    }
    LeftoverCleanup(const LeftoverCleanup&) = delete;
    LeftoverCleanup& operator=(const LeftoverCleanup&) = delete;

  private:
    bool installed_;
};

// ---- Targets

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

std::wstring FolderOf(const std::wstring& path) {
    std::size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1]) && path[end - 1] != L':') --end;
    return path.substr(0, end);
}

std::string FolderForMessage(const std::wstring& path) {
    std::wstring folder = FolderOf(path);
    if (folder.empty()) return ".";
    if (folder.size() > 1 && IsSeparator(folder.back()) && folder[folder.size() - 2] != L':') {
        folder.pop_back();
    }
    return Narrow(folder, CP_UTF8);
}

std::wstring FullPath(const std::wstring& path) {
    DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    full.resize(length);
    return full;
}

// NUL, CON, COM1 and the names under \\.\ (pipes among them) are devices, whatever folder
// their name seems to be in.
bool IsDevicePath(const std::wstring& full) {
    return full.rfind(L"\\\\.\\", 0) == 0;
}

// The file a link leads to, as a path the wide calls take; err when it leads nowhere.
bool FinalPath(const std::wstring& path, std::wstring& final_path, DWORD& err) {
    const HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        err = GetLastError();
        return false;
    }
    constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD length = GetFinalPathNameByHandleW(file, nullptr, 0, kFlags);
    final_path.assign(length, L'\0');
    length = length == 0 ? 0 : GetFinalPathNameByHandleW(file, final_path.data(), length, kFlags);
    err = GetLastError();
    CloseHandle(file);
    final_path.resize(length);
    return length > 0;
}

struct Target {
    std::string given;  // as the caller named it: faults match it, messages name it
    std::wstring path;  // where the bytes go: the full path, links followed
    bool exists = false;
    bool straight = false;  // a device: written through its own name
    DWORD attributes = 0;
};

bool Resolve(std::string_view name, Target& t, std::string* error) {
    t.given = std::string(name);
    const std::wstring path = SystemPath(name);
    if (path.empty() || IsSeparator(path.back()) || path.back() == L':') {
        *error = "invalid file name \"" + t.given + "\"";
        return false;
    }
    t.path = FullPath(path);
    if (IsDevicePath(t.path)) {
        t.exists = t.straight = true;
        return true;
    }
    DWORD attributes = GetFileAttributesW(t.path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return true;
        *error = Reason(err) + " while looking up " + t.given;
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        DWORD err = 0;
        std::wstring final_path;
        if (!FinalPath(t.path, final_path, err)) {
            *error = Reason(err) + " while following the link " + t.given;
            return false;
        }
        t.path = std::move(final_path);
        attributes = GetFileAttributesW(t.path.c_str());
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *error = t.given + " is a folder";
        return false;
    }
    t.exists = attributes != INVALID_FILE_ATTRIBUTES;
    t.attributes = t.exists ? attributes : 0;
    return true;
}

// ---- Steps of a save

// The error an injected fault reports: its own, else the step's natural one.
DWORD InjectedError(const WriteFault& fault, DWORD natural) {
    return fault.error != 0 ? static_cast<DWORD>(fault.error) : natural;
}

bool WriteAll(HANDLE file, const std::string& given, const std::string& where,
              std::string_view bytes, std::string* error) {
    const auto fault = fault_injection::Take(given, WriteStep::write);
    if (fault) bytes = bytes.substr(0, std::min(bytes.size(), fault->bytes_before_failure));
    while (!bytes.empty()) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), want, &written, nullptr) || written == 0) {
            *error = Reason(GetLastError()) + " while writing " + where;
            return false;
        }
        bytes.remove_prefix(written);
    }
    if (fault) {
        *error = Reason(InjectedError(*fault, ERROR_DISK_FULL)) + " while writing " + where;
        return false;
    }
    return true;
}

// Closes `file`; like a real failing close, an injected one has released the handle too.
bool CloseChecked(HANDLE& file, const std::string& given, const std::string& where,
                  std::string* error) {
    BOOL closed = CloseHandle(file);
    DWORD err = GetLastError();
    file = INVALID_HANDLE_VALUE;
    if (const auto fault = fault_injection::Take(given, WriteStep::close)) {
        closed = FALSE;
        err = InjectedError(*fault, ERROR_WRITE_FAULT);
    }
    if (closed) return true;
    *error = Reason(err) + " while closing " + where;
    return false;
}

// How much of the target's name the names of the files beside it keep: short enough when the
// target's name is at the system's limit.
constexpr std::size_t kStemLength = 64;

// The start of the names of the files made beside `target`: hidden, after the target's name.
std::wstring SidePrefix(const std::wstring& target) {
    const std::size_t folder = FolderOf(target).size();
    return L"." + target.substr(folder, kStemLength) + L".";
}

// A name beside `target` for a file of this save: ".NAME.PID.N.tmp" for the temporary file,
// ".NAME.PID.N.old" for the second name of the replaced one. Unique to this process and call,
// so that concurrent writers never share one, and naming the process that made it.
std::wstring SideName(const std::wstring& target, const wchar_t* suffix) {
    static std::atomic<unsigned> counter{0};
    return FolderOf(target) + SidePrefix(target) + std::to_wstring(GetCurrentProcessId()) + L"." +
           std::to_wstring(counter.fetch_add(1)) + suffix;
}

// The id of the process that made a file named as SideName names them, from the part of its
// name after the prefix ("PID.N.tmp" or "PID.N.old"); 0 for any other name.
DWORD MakerOf(std::wstring_view rest) {
    auto digits = [&rest](unsigned long long& value) {
        const std::size_t n = rest.find_first_not_of(L"0123456789");
        if (n == 0 || n == std::wstring_view::npos || n > 18) return false;
        value = std::stoull(std::wstring(rest.substr(0, n)));
        rest.remove_prefix(n);
        return true;
    };
    unsigned long long pid = 0, number = 0;
    if (!digits(pid) || !rest.starts_with(L'.')) return 0;
    rest.remove_prefix(1);
    if (!digits(number) || (rest != L".tmp" && rest != L".old")) return 0;
    return pid <= 0xFFFFFFFFull ? static_cast<DWORD>(pid) : 0;
}

// Whether the process runs; a process that may not be asked is taken to run.
bool ProcessRuns(DWORD pid) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool runs = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
}

// Whether the file belongs to the user this process runs as; false when either cannot be told.
bool OwnedByThisUser(const std::wstring& path) {
    DWORD needed = 0;
    GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<unsigned char> descriptor(needed);
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, descriptor.data(), needed,
                          &needed) ||
        !GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted) || owner == nullptr) {
        return false;
    }
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    const bool known = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    return known && EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

// Removes what saves over `target` left beside it when they were ended outright (the task
// manager, a power cut), which no handler could clean up: the files named as SideName names
// them, made by a process that no longer runs, that belong to this user. A file of a running
// process, another user's file or any other name is left alone.
void RemoveLeftoversOfEndedSaves(const std::wstring& target) {
    const std::wstring folder = FolderOf(target), prefix = SidePrefix(target);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring_view name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !name.starts_with(prefix)) {
            continue;
        }
        const DWORD maker = MakerOf(name.substr(prefix.size()));
        if (maker == 0 || maker == GetCurrentProcessId() || ProcessRuns(maker)) continue;
        const std::wstring path = folder + std::wstring(name);
        if (OwnedByThisUser(path)) DeleteFileW(path.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// The attributes a replacement takes over; read-only is set only once it is in place.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// One target of a save and the files made for it. Whatever has not been handed over when it is
// destroyed is removed: an unmoved temporary file, a second name of the replaced file.
struct FileSave {
    Target target;
    std::string_view bytes;
    CleanupSlot* slot = nullptr;
    std::wstring temp;  // the temporary file, while it exists
    std::string temp_text;
    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring copy;  // a second name of the file it replaces, while it is needed
    bool replaced = false;

    FileSave() = default;
    FileSave(const FileSave&) = delete;
    FileSave& operator=(const FileSave&) = delete;
    ~FileSave() {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        RemoveTracked(temp, slot->temp);
        RemoveTracked(copy, slot->copy);
    }

    static void RemoveTracked(std::wstring& path, std::atomic<const wchar_t*>& tracked) {
        if (path.empty()) return;
        if (tracked.exchange(nullptr) != nullptr) DeleteFileW(path.c_str());
        path.clear();
    }
};

bool CreateTemp(FileSave& s, std::string* error) {
    RemoveLeftoversOfEndedSaves(s.target.path);
    const std::string folder = FolderForMessage(s.target.path);
    if (const auto fault = fault_injection::Take(s.target.given, WriteStep::create_temp)) {
        *error = Reason(InjectedError(*fault, ERROR_WRITE_FAULT)) +
                 " while creating a temporary file in " + folder;
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = SideName(s.target.path, L".tmp");
        const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            // Moved, not copied: nothing between the creation and the tracking may throw.
            s.file = file;
            s.temp = std::move(name);
            s.slot->temp = s.temp.c_str();
            s.temp_text = Narrow(s.temp, CP_UTF8);
            return true;
        }
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) {
            *error = Reason(err) + " while creating a temporary file in " + folder;
            return false;
        }
    }
    *error = "no free temporary name in " + folder;
    return false;
}

bool Flush(const FileSave& s, std::string* error) {
    DWORD err = 0;
    if (const auto fault = fault_injection::Take(s.target.given, WriteStep::flush)) {
        err = InjectedError(*fault, ERROR_WRITE_FAULT);
    } else if (!FlushFileBuffers(s.file)) {
        err = GetLastError();
    }
    if (err == 0) return true;
    *error = Reason(err) + " while flushing " + s.temp_text + " to disk";
    return false;
}

// The temporary file, complete and closed, with the old file's attributes but read-only.
bool Prepare(FileSave& s, std::string* error) {
    if (!CreateTemp(s, error)) return false;
    if (!WriteAll(s.file, s.target.given, s.temp_text, s.bytes, error) || !Flush(s, error) ||
        !CloseChecked(s.file, s.target.given, s.temp_text, error)) {
        return false;
    }
    const DWORD kept = s.target.attributes & kKeptAttributes & ~FILE_ATTRIBUTE_READONLY;
    if (kept != 0) SetFileAttributesW(s.temp.c_str(), kept);
    return true;
}

// A second name for the file about to be replaced, so that it can come back should a later
// target of the same save fail or Ctrl+C end it. Without one (a file system without hard
// links), it cannot.
void KeepCopy(FileSave& s) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = SideName(s.target.path, L".old");
        if (CreateHardLinkW(name.c_str(), s.target.path.c_str(), nullptr)) {
            s.copy = std::move(name);
            s.slot->copy = s.copy.c_str();
            return;
        }
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) return;
    }
}

// Moves the temporary file over the target. A read-only target loses the attribute for the
// move and the replacement gets it back, as it gets the others.
bool RenameOver(FileSave& s, std::string* error) {
    const bool read_only = s.target.attributes & FILE_ATTRIBUTE_READONLY;
    DWORD err = 0;
    if (const auto fault = fault_injection::Take(s.target.given, WriteStep::rename)) {
        err = InjectedError(*fault, ERROR_WRITE_FAULT);
    } else {
        const std::lock_guard<std::mutex> lock(MoveMutex());
        if (read_only) {
            SetFileAttributesW(s.target.path.c_str(),
                               s.target.attributes & ~FILE_ATTRIBUTE_READONLY);
        }
        if (MoveFileExW(s.temp.c_str(), s.target.path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            s.slot->temp = nullptr;
            s.slot->was_new = !s.target.exists;
            s.slot->replaced = s.target.path.c_str();
        } else {
            err = GetLastError();
        }
        if (read_only) SetFileAttributesW(s.target.path.c_str(), s.target.attributes);
    }
    if (err != 0) {
        *error = Reason(err) + " while renaming " + s.temp_text + " over " +
                 Narrow(s.target.path, CP_UTF8);
        return false;
    }
    s.temp.clear();
    s.replaced = true;
    return true;
}

// Undoes the move over the target: the old contents back from their second name, or the file
// removed where there was none.
bool Restore(FileSave& s) {
    const std::lock_guard<std::mutex> lock(MoveMutex());
    if (!s.copy.empty()) {
        if (s.target.attributes & FILE_ATTRIBUTE_READONLY) {
            SetFileAttributesW(s.target.path.c_str(),
                               s.target.attributes & ~FILE_ATTRIBUTE_READONLY);
        }
        if (!MoveFileExW(s.copy.c_str(), s.target.path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            return false;
        }
        s.slot->copy = nullptr;
        s.slot->replaced = nullptr;
        s.copy.clear();
        return true;
    }
    if (s.target.exists || !DeleteFileW(s.target.path.c_str())) return false;
    s.slot->replaced = nullptr;
    return true;
}

// The save is complete: Ctrl+C from now on leaves the new files in place.
void Commit(FileSave& s) {
    const std::lock_guard<std::mutex> lock(MoveMutex());
    s.slot->replaced = nullptr;
}

// The moves are made with MOVEFILE_WRITE_THROUGH, which leaves nothing to sync.
void SyncFolder(const FileSave&) noexcept {}

bool WriteStraightThrough(FileSave& s, std::string* error) {
    const Target& t = s.target;
    const std::string_view bytes = s.bytes;
    HANDLE file = CreateFileW(t.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = Reason(GetLastError()) + " while opening " + t.given;
        return false;
    }
    if (!WriteAll(file, t.given, t.given, bytes, error)) {
        CloseHandle(file);
        return false;
    }
    return CloseChecked(file, t.given, t.given, error);
}

// What identifies the file a path names, links followed: the volume and file index of an
// existing file, or the full path of one yet to be created (names differ in case only on
// systems that tell case apart, which Windows does not).
struct FileKey {
    DWORD volume = 0;
    DWORD index_high = 0, index_low = 0;
    std::wstring new_path;
};

bool SameKey(const FileKey& a, const FileKey& b) {
    return a.volume == b.volume && a.index_high == b.index_high && a.index_low == b.index_low &&
           CompareStringOrdinal(a.new_path.c_str(), static_cast<int>(a.new_path.size()),
                                b.new_path.c_str(), static_cast<int>(b.new_path.size()),
                                TRUE) == CSTR_EQUAL;
}

std::optional<FileKey> KeyOf(std::string_view name) {
    const std::wstring path = SystemPath(name);
    if (path.empty()) return std::nullopt;
    const HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) return std::nullopt;
        return FileKey{0, 0, 0, FullPath(path)};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known) return std::nullopt;
    return FileKey{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, {}};
}

}  // namespace

bool save_order::SaveOnThisSystem(std::span<const FileContents> files, std::string* error,
                                  std::size_t& failed) {
    const LeftoverCleanup cleanup;
    return ResolveAndReplace<FileSave>(files, g_slots, error, failed);
}

bool WritesStraightThrough(std::string_view name) {
    const std::wstring path = SystemPath(name);
    return !path.empty() && IsDevicePath(FullPath(path));
}

bool MayWrite(std::string_view name) {
    Target t;
    std::string ignored;
    if (!Resolve(name, t, &ignored)) return true;
    return t.straight || !(t.attributes & FILE_ATTRIBUTE_READONLY);
}

bool SameFile(std::string_view a, std::string_view b) {
    const std::optional<FileKey> ka = KeyOf(a);
    const std::optional<FileKey> kb = KeyOf(b);
    return ka && kb && SameKey(*ka, *kb);
}

}  // namespace g513::platform
