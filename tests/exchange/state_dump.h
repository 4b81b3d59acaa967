// SPDX-License-Identifier: MIT
// Every field of a TJGdata as text, numbers bit for bit, so that two ways of reading the same
// file can be compared whole.
#pragma once

#include <string>

#include "exchange/jgdata.h"

namespace g513::testing {

std::string DumpState(const TJGdata& jg);

}  // namespace g513::testing
