#pragma once
// The wire of workspace requests, shared by RequestServer and SendRequest: framing with bounded
// lengths, time-limited reads and writes on a socket, and the socket address of a path.

#include <chrono>
#include <optional>
#include <string>
#include <sys/un.h>

#include "platform/Workspace.h"

namespace plat::wire {

using Clock = std::chrono::steady_clock;

// Where a wait ends: at `deadline`, or earlier when `stop` (a descriptor, -1 for none) becomes
// readable.
struct Limit {
    Clock::time_point deadline;
    int stop = -1;
};

// False (with the reason) when the path does not fit a socket address.
bool MakeSocketAddress(const std::string& path, sockaddr_un& address, std::string* error);

// nullopt when the peer closes, the frame breaks the bounds or the limit passes.
std::optional<WorkspaceRequest> ReadRequest(int socket, const Limit& limit);
std::optional<WorkspaceReply> ReadReply(int socket, const Limit& limit);
// False when the frame would break the bounds or cannot be written within the limit.
bool WriteRequest(int socket, const WorkspaceRequest& request, const Limit& limit);
bool WriteReply(int socket, const WorkspaceReply& reply, const Limit& limit);

} // namespace plat::wire
