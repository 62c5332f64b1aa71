#include <gtest/gtest.h>

#include "hosttest/MemberSweep.h"

// Every member registered by the test files of this binary, each call failing in turn.
TEST(PSActionsSweep, EveryMember)
{
    kvtest::RunMemberSweep();
}
