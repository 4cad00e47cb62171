// The base fixture: every test starts from the state a fresh run of the
// player would find (core/processreset.h). Fixtures derive from it and call
// FreshRun::SetUp() first.
#pragma once

#include "core/processreset.h"

#include <gtest/gtest.h>

struct FreshRun : ::testing::Test {
    void SetUp() override { resetprocess(); }
};
