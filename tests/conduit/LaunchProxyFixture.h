#pragma once
// The conduit's requests carried out in the test's own process: the editor flavour installed, the
// session values and palette settings cleared, the proxy's pauses recorded instead of slept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvtest {

// The start of the conduit's alert when the catalogue no longer runs.
inline constexpr const char* kCatalogueGoneAlert = "The catalogue is no longer running";

class LaunchProxyTest : public ::testing::Test {
protected:
    // Opens the conduit's bundle (for its alerts' texts) at `bundlePath`.
    static void UseConduitBundle(const char* bundlePath);
    static std::vector<double>& Pauses();

    void SetUp() override;
    void TearDown() override;

    // The verb's result code, its arguments as the command line gives them after the verb.
    static int Request(const char* verb, std::vector<std::string> arguments, bool showUI = false);
    int ProcessImage(const std::string& path, bool showUI = false);

    // A readable file the fake editor is asked to open.
    std::string image;
};

} // namespace kvtest
