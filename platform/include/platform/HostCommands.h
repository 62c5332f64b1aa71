#pragma once
// The host program's commands (its menu items, by four-character ID) routed to the command
// handler of the window in front: the handler registered last that is still alive. Main thread
// only.

#include <cstdint>
#include <functional>

namespace plat {

class HostCommandHandler {
public:
    // `handle` answers whether it took the command.
    explicit HostCommandHandler(std::function<bool(uint32_t commandID)> handle);
    ~HostCommandHandler();
    HostCommandHandler(const HostCommandHandler&) = delete;
    HostCommandHandler& operator=(const HostCommandHandler&) = delete;

    bool Handle(uint32_t commandID) const { return handle_(commandID); }

private:
    std::function<bool(uint32_t)> handle_;
};

// True when the front window's handler took the command; false without one.
bool SendHostCommand(uint32_t commandID);

} // namespace plat
