// SPDX-License-Identifier: MIT
// The order of a save of several files, the same on every system: every temporary file is
// complete before anything reaches a target; then the devices and pipes are written; then the
// temporary files are renamed over their targets, and should a rename fail, the targets renamed
// before get their old contents back. Each system's save supplies the steps for its own
// `FileSave` (found by argument-dependent lookup):
//   bool Prepare(FileSave&, std::string* error)      the complete, closed temporary file
//   bool WriteStraightThrough(FileSave&, std::string* error)
//   void KeepCopy(FileSave&)                          a second name of the file to be replaced
//   bool RenameOver(FileSave&, std::string* error)   sets `replaced`
//   bool Restore(FileSave&)                           undoes a rename; allocates nothing
//   void Commit(FileSave&)                            the save is complete: no rollback now
//   void SyncFolder(const FileSave&) noexcept
//   bool Resolve(std::string_view path, Target&, std::string* error)
// A step that fails returns false and says why in *error, which is never null here.
// and a FileSave has the fields `target` (its Target), `bytes`, `slot` (what the system's
// handler of an ending signal or event knows of it) and `replaced`, and a Target `given`,
// `exists` and `straight`.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <span>
#include <string>

#include "platform/platform.h"

namespace g513::platform::save_order {

// What the handler of an ending signal or event must know of one target of the running save,
// with the paths in the system's own characters. Each path is prepared before its file exists,
// so that the handler only reads memory and renames and removes files.
template <class Char>
struct CleanupSlot {
    std::atomic<const Char*> temp{nullptr};  // the temporary file, until it is renamed
    std::atomic<const Char*> copy{nullptr};  // a second name of the replaced file
    // Set while the target has been replaced and the save is not complete: the handler puts
    // the copy back over it, or removes it when there was no file before.
    std::atomic<const Char*> replaced{nullptr};
    std::atomic<bool> was_new{false};
};

// Each system's save of `files` (at most kMaxFilesTogether, one save at a time): resolves the
// targets, keeps its leftovers from outliving a process ended meanwhile, and runs
// ReplaceTogether.
bool SaveOnThisSystem(std::span<const FileContents> files, std::string* error, std::size_t& failed);

// Undoes the renames done so far, the last first; a target that cannot be restored keeps
// `replaced`. Allocates nothing, so that it also serves when memory ran out.
template <class Saves>
void RollBack(Saves& saves) {
    for (auto it = saves.rbegin(); it != saves.rend(); ++it) {
        if (it->replaced && Restore(*it)) it->replaced = false;
    }
}

template <class Saves>
void NameTheUnrestored(const Saves& saves, std::string* error) {
    for (const auto& s : saves) {
        if (s.replaced) *error += "; " + s.target.given + " was replaced all the same";
    }
}

// Writes every resolved target of `saves`; on failure `failed` is the index of the target
// whose step failed and `*error` says why.
template <class Saves>
bool ReplaceTogether(Saves& saves, std::string* error, std::size_t& failed) {
    for (std::size_t k = 0; k < saves.size(); ++k) {
        if (saves[k].target.straight) continue;
        failed = k;
        if (!Prepare(saves[k], error)) return false;
    }
    for (std::size_t k = 0; k < saves.size(); ++k) {
        if (!saves[k].target.straight) continue;
        failed = k;
        if (!WriteStraightThrough(saves[k], error)) return false;
    }
    for (std::size_t k = 0; k < saves.size(); ++k) {
        auto& s = saves[k];
        if (s.target.straight) continue;
        failed = k;
        bool renamed = false;
        try {
            // Every replaced file keeps a way back, the last too: a signal may still end the
            // save before it is complete.
            if (s.target.exists) KeepCopy(s);
            renamed = RenameOver(s, error);
        } catch (...) {
            RollBack(saves);
            throw;
        }
        if (!renamed) {
            RollBack(saves);
            NameTheUnrestored(saves, error);
            return false;
        }
    }
    for (auto& s : saves) {
        if (!s.target.straight) Commit(s);
    }
    for (const auto& s : saves) {
        if (!s.target.straight) SyncFolder(s);
    }
    return true;
}

// Resolves every target of `files` into a FileSave of its own, with one of the cleanup `slots`
// each, and replaces them together.
template <class FileSave, class Slots>
bool ResolveAndReplace(std::span<const FileContents> files, Slots& slots, std::string* error,
                       std::size_t& failed) {
    // A deque never moves its elements, whose paths the cleanup slots point into.
    std::deque<FileSave> saves;
    for (std::size_t k = 0; k < files.size(); ++k) {
        FileSave& s = saves.emplace_back();
        s.bytes = files[k].bytes;
        s.slot = &slots[k];
        failed = k;
        if (!Resolve(files[k].path, s.target, error)) return false;
    }
    return ReplaceTogether(saves, error, failed);
}

}  // namespace g513::platform::save_order
