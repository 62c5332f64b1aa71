#pragma once
// Helpers for tests that touch files. Every test binary runs with HOME and the XDG_* folders
// inside its own temporary folder (TestMain.cpp), removed when the binary ends.

#include <string>
#include <vector>

namespace kvtest {

// The temporary folder that HOME points at for this test binary.
const std::string& TestRoot();

// A new empty folder inside TestRoot(), unique per call.
std::string MakeTempDir(const std::string& hint = "dir");

std::string ReadFileText(const std::string& path);
std::vector<unsigned char> ReadFileBytes(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);

// Sets an environment variable for the scope and restores the old value (or its absence) after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool hadOld_;
};

} // namespace kvtest
