// SPDX-License-Identifier: MIT
// The reliability tests' fixture: a scratch folder per test (see support/scratch_fixture.h), with
// any write fault a test set cleared afterwards.
#pragma once

#include <optional>

#include "platform/fault_injection.h"
#include "support/scratch_fixture.h"

namespace g513::testing {

class ScratchFixture : public ScratchFolderTest {
  protected:
    void TearDown() override { platform::SetWriteFault(std::nullopt); }
};

}  // namespace g513::testing
