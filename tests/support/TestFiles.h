#pragma once
// Helpers for tests that touch files. Every test binary runs with HOME and the XDG_* folders
// inside its own temporary folder (TestMain.cpp), removed when the binary ends.

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/WaitUntil.h"

namespace kvtest {

// The temporary folder that HOME points at for this test binary.
const std::string& TestRoot();

// A new empty folder inside TestRoot(), unique per call.
std::string MakeTempDir(const std::string& hint = "dir");

std::string ReadFileText(const std::string& path);

// A program run to its end: its exit status (-1 when it did not exit) and its standard error.
struct ProgramRun {
    int status = -1;
    std::string errors;
};
// Runs words[0] with the rest as its arguments, in this process's environment.
ProgramRun RunProgram(std::vector<std::string> words);
// A program started and left running, in this process's environment: waited for by the test,
// killed when the test leaves it running.
class StartedProgram {
public:
    explicit StartedProgram(std::vector<std::string> words);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    pid_t pid() const { return pid_; }
    // Its exit status, or -1 when it did not exit by itself within `patience` (it is killed then).
    int Wait(std::chrono::steady_clock::duration patience = kPatience);

private:
    pid_t pid_ = 0;
};

// A child process that runs `hold` (which takes something and keeps it), tells whether it took it
// and then waits to be killed; its process id once it answered, or -1 when it took nothing.
pid_t ForkHolder(const std::function<bool()>& hold);
std::vector<unsigned char> ReadFileBytes(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);
// The paths of every file and folder inside the folder, at any depth, whose name holds the text.
std::vector<std::string> PathsNamedWith(const std::string& folder, const std::string& text);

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
