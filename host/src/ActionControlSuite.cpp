#include <string>
#include <utility>

#include "ActionGuard.h"
#include "host/ActionDescriptor.h"
#include "host/ActionSuites.h"
#include "host/HostQueryAnswers.h"
#include "host/PSEntryPoint.h"
#include "host/PSEventHost.h"

namespace _ActionControl {
namespace {

OSErr Play(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor, int32_t playMode)
{
    return ActionGuard([&]() -> OSErr {
        PSEventHost* host = PSEventHost::Current();
        if (!host)
            return kActionUnimplemented;
        return host->PlayEvent(result, event, descriptor, playMode);
    });
}

// Every failure, a missing host included, leaves null in *result, so that a caller never reads
// what it did not get.
OSErr Get(PIActionDescriptor* result, PIActionReference reference)
{
    return ActionGuard([&]() -> OSErr {
        if (!result)
            return kActionFailed;
        *result = nullptr;
        PSEventHost* host = PSEventHost::Current();
        if (!host || !reference)
            return kActionFailed;
        auto items = AnswerHostQuery(*reference, *host);
        if (!items)
            return kActionFailed;
        *result = new PIActionDescriptorRecord{std::move(*items)};
        return noErr;
    });
}

// A loaded entry's event scope first, then the host's own event strings.
OSErr StringIDToTypeID(const char* stringID, DescriptorTypeID* typeID)
{
    return ActionGuard([&]() -> OSErr {
        if (!typeID)
            return kActionFailed;
        *typeID = 0;
        if (!stringID)
            return kActionFailed;
        DescriptorTypeID found = PSEntryPoint::GetDescriptorTypeID(stringID);
        PSEventHost* host = PSEventHost::Current();
        if (found == 0 && host)
            found = host->GetDescriptorTypeID(stringID);
        if (found == 0)
            return kActionFailed;
        *typeID = found;
        return noErr;
    });
}

// No history is kept: the procedure runs at once and its result is the answer, cut to 16 bits.
OSErr SuspendHistory(PIActionReference, PIHistoryProc proc, void* data, ASZString)
{
    return ActionGuard([&]() -> OSErr {
        if (!proc)
            return kActionFailed;
        return static_cast<OSErr>(proc(data));
    });
}

// ---- Not offered: type-to-string lookups, notifiers and string aliases ----

OSErr TypeIDToStringID(DescriptorTypeID, char*, uint32_t) { return kActionFailed; }
OSErr AddNotify(SPPluginRef, DescriptorEventID, PIActionNotifyProc, void*) { return kActionFailed; }
OSErr RemoveNotify(SPPluginRef, DescriptorEventID) { return kActionFailed; }
OSErr MakeStringAlias(const char*, DescriptorTypeID) { return kActionFailed; }

} // namespace
} // namespace _ActionControl

const PSActionControlProcs gPSActionControlSuite = {
    .Play = _ActionControl::Play,
    .Get = _ActionControl::Get,
    .StringIDToTypeID = _ActionControl::StringIDToTypeID,
    .TypeIDToStringID = _ActionControl::TypeIDToStringID,
    .AddNotify = _ActionControl::AddNotify,
    .RemoveNotify = _ActionControl::RemoveNotify,
    .SuspendHistory = _ActionControl::SuspendHistory,
    .MakeStringAlias = _ActionControl::MakeStringAlias,
};
