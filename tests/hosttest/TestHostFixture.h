#pragma once
// A test fixture with a fresh TestHost that checks, after each test, that every descriptor,
// reference, list, ZString and handle handed out was freed and that the host saw no misuse.

#include <gtest/gtest.h>

#include "hosttest/TestHost.h"

namespace kvtest {

class TestHostFixture : public ::testing::Test {
protected:
    void TearDown() override;

    TestHost host;
};

} // namespace kvtest
