#pragma once
// Starting the conduit program as the catalogue does: one request per process, its result the
// exit status.

#include <string>
#include <vector>

namespace kvcatalogue {

// $KVPALETTE, else the program in KVPalette.app in this program's own folder.
std::string FindConduitExecutable();

struct ConduitRun {
    bool started = false;
    int waitStatus = 0; // as waitpid gives it
    std::string error;  // why it did not start
    // The last entry in words that the conduit logged while it ran; empty for none.
    std::string loggedReason;
};

// Runs the program with the arguments (no shell) and waits for it.
ConduitRun RunConduit(const std::string& executable, const std::vector<std::string>& arguments);

// The run's result in words: the exit status and the conduit's code, and for a failure the reason
// the conduit logged.
std::string DescribeConduitRun(const ConduitRun& run);

// True when the run ended with status 0.
bool Succeeded(const ConduitRun& run);

// A new session identifier: 32 hexadecimal digits.
std::string NewSessionID();

} // namespace kvcatalogue
