// SPDX-License-Identifier: MIT
// The round-trip check of whole selections, shared by the tests on real and generated drawings.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace g513::testing {

// Reads the exchange file `input`, writes every entity back with S_EntAllp and no override,
// saves the response as `response`, reads it again and reports every difference that the
// writing does not explain as a test failure. Returns the kinds of element `input` held.
std::set<int32_t> CheckRoundTrip(const std::string& input, const std::string& response);

}  // namespace g513::testing
