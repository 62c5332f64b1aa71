#pragma once
// Headless OpenGL contexts for tests; a context that cannot be made fails the test with the reason.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/GLContext.h"

namespace kvtest {

inline std::unique_ptr<plat::HeadlessGLContext> MakeHeadlessGLContext(int width = 4, int height = 4)
{
    std::string error;
    auto context = plat::HeadlessGLContext::Create(width, height, error);
    EXPECT_TRUE(context) << error;
    return context;
}

} // namespace kvtest
