/*
 * Keeps a stack of handlers that join when constructed and leave when destroyed, in whatever
 * order; a command goes to the newest.
 */
#include "platform/HostCommands.h"

#include <algorithm>
#include <vector>

namespace plat {
namespace {

std::vector<const HostCommandHandler*>& Handlers()
{
    static std::vector<const HostCommandHandler*> handlers;
    return handlers;
}

} // namespace

HostCommandHandler::HostCommandHandler(std::function<bool(uint32_t)> handle) : handle_(std::move(handle))
{
    Handlers().push_back(this);
}

HostCommandHandler::~HostCommandHandler()
{
    auto& handlers = Handlers();
    handlers.erase(std::remove(handlers.begin(), handlers.end(), this), handlers.end());
}

bool SendHostCommand(uint32_t commandID)
{
    const auto& handlers = Handlers();
    // A refusal by the newest handler is final: older ones are not asked.
    return !handlers.empty() && handlers.back()->Handle(commandID);
}

} // namespace plat
