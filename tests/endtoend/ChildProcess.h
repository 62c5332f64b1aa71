#pragma once
// A program started as a separate process, without a shell, in this process's environment with
// some variables replaced; its output goes to files, and its end is waited for with a time-out.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kvtest {

class ChildProcess {
public:
    // words[0] is the program's path. `environment` replaces (or adds) those variables; an empty
    // value removes one. Standard output and error go to files in `outputFolder`.
    ChildProcess(std::vector<std::string> words, const std::map<std::string, std::string>& environment,
                 const std::string& outputFolder);
    // Still running: killed and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // The exit status once the program ended within `limit`; nothing when it did not end or was
    // ended by a signal (then Signalled() tells which).
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);
    int Signalled() const { return signal_; }
    void Kill();
    std::string Output() const;
    std::string Errors() const;

private:
    bool Reap(bool block);

    pid_t pid_ = -1;
    int pidfd_ = -1;
    bool reaped_ = false;
    std::optional<int> status_;
    int signal_ = 0;
    std::string outputPath_;
    std::string errorsPath_;
};

} // namespace kvtest
