/*
 * Keeps scripted answers in order and takes the oldest that fits, each once. An earlier entry for
 * 0 therefore wins over a later one for the exact code.
 */
#include "hosttest/HostCallLog.h"

#include <algorithm>
#include <utility>

namespace kvtest {

void ScriptedAnswers::Add(uint32_t match, ScriptedAnswer answer)
{
    queue_.emplace_back(match, std::move(answer));
}

std::optional<ScriptedAnswer> ScriptedAnswers::Take(uint32_t code)
{
    auto found = std::ranges::find_if(queue_, [code](const auto& entry) {
        return entry.first == 0 || entry.first == code;
    });
    if (found == queue_.end())
        return std::nullopt;
    ScriptedAnswer answer = std::move(found->second);
    queue_.erase(found);
    return answer;
}

} // namespace kvtest
