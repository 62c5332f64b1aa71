/*
 * Numbers the counted calls from 1 and answers the planned code at exactly one of them. The call
 * is recorded before the comparison, so index 1 fails the first.
 */
#include "hosttest/HostCallGate.h"

namespace kvtest {

void HostCallGate::FailCall(uint32_t index, int32_t code)
{
    planned_ = InjectedFailure{index, {}, code, false};
    fired_.reset();
}

std::optional<int32_t> HostCallGate::Enter(const char* call, bool acquisition)
{
    calls_.emplace_back(call);
    if (!planned_ || planned_->index != calls_.size())
        return std::nullopt;
    fired_ = InjectedFailure{planned_->index, call, planned_->code, acquisition};
    return planned_->code;
}

} // namespace kvtest
