#pragma once
// What an Apply through the filter's dialog leaves in the user's presets: its settings as the
// newest Last Used preset under the names the filter's bundle gives them, never a raw text key.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace kvtest {

inline void ExpectLastUsedUnderItsNames()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    EXPECT_EQ(PathsNamedWith(dataHome, "(STR_"), std::vector<std::string>{});
    const std::vector<std::string> newest = PathsNamedWith(dataHome, "Last Used 1.kvp");
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_TRUE(newest[0].ends_with("/Presets/Recently Used/Last Used 1.kvp")) << newest[0];
}

} // namespace kvtest
