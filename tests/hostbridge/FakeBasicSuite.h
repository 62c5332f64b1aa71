#pragma once
// A basic suite of a host under the test's control: it offers the tables the test puts into
// `offered` (by name, any version) and records every acquisition and release.

#include <map>
#include <string>
#include <vector>

#include "pluginapi/SPBasic.h"

namespace kvtest {

struct FakeBasicSuite {
    FakeBasicSuite();
    ~FakeBasicSuite();

    std::map<std::string, const void*> offered;
    std::vector<std::string> acquired; // "name vN", in call order
    std::vector<std::string> released;
    SPBasicSuite suite;
};

} // namespace kvtest
