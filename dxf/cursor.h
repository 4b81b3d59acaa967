// SPDX-License-Identifier: MIT
// The reader's place in a file: the current group, one ahead of the part that has taken it, and
// the largest handle seen on the way (every object's handle, group 5 or 105), so that the
// writer's handles can never meet one of the file's.
#pragma once

#include <cstdint>
#include <string_view>

#include "dxf/groups.h"

namespace g513::dxf {

class Cursor {
  public:
    Cursor(std::string_view text, std::size_t start) : groups_(text, start) {}

    // Moves to the next group; false (and at_end) at the end of the file.
    bool Advance() {
        at_end_ = !groups_.Next(group_);
        if (at_end_) return false;
        if ((group_.code == 5 || group_.code == 105) && count_handles) {
            uint64_t handle = 0;
            if (ReadHandle(group_.value, handle) && handle > largest_handle) {
                largest_handle = handle;
            }
        }
        return true;
    }

    bool at_end() const { return at_end_; }
    int code() const { return group_.code; }
    std::string_view value() const { return group_.value; }
    // True at group code 0 with this value (blanks around it allowed).
    bool At(std::string_view name) const {
        return !at_end_ && group_.code == 0 && Trimmed(group_.value) == name;
    }
    // True at a group code 0, or at the end: where the groups of an object end.
    bool AtObjectEnd() const { return at_end_ || group_.code == 0; }
    std::size_t line() const { return groups_.line(); }
    const GroupReader& groups() const { return groups_; }

    // Whether groups 5 and 105 count as handles here (not in the header, where $HANDSEED is
    // one).
    bool count_handles = true;
    uint64_t largest_handle = 0;

  private:
    GroupReader groups_;
    Group group_;
    bool at_end_ = true;
};

}  // namespace g513::dxf
