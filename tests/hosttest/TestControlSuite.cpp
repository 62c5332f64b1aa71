// The test host's control suite: Play and Get are logged and answered by a scripted answer or the
// fake application; string identifiers go through the host's two-way map.

#include <cstring>
#include <string>
#include <utility>

#include "SuiteCall.h"
#include "hosttest/TestHost.h"

namespace kvtest {
namespace {

// A new descriptor of the answer's items for the caller, which the host counts.
PIActionDescriptor HandOut(TestHost& host, ActionItemList items)
{
    // The caller owns the descriptor and must free it. Until then it is in the live set, where the
    // sweep would see it as a leak.
    auto* made = new PIActionDescriptorRecord{std::move(items)};
    host.Adopt(host.liveDescriptors, made);
    return made;
}

OSErr Play(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor, int32_t playMode)
{
    // An injected failure returns before this body runs, so *result then keeps what the caller had
    // put there.
    return SuiteCall("Control.Play", [&](TestHost& host) {
        if (result)
            *result = nullptr;
        // A null descriptor is a valid Play without parameters; only a non-null one has to be
        // live.
        if (descriptor && !IsLive(host, host.liveDescriptors, descriptor, "descriptor"))
            return kSuiteFailed;
        ScriptedAnswer answer = host.AnswerPlay(event, descriptor, playMode);
        if (answer.result != kSuiteOK)
            return answer.result;
        // A caller that passes no result pointer gets no descriptor made, so nothing is left for
        // it to free.
        if (result && answer.descriptor)
            *result = HandOut(host, std::move(*answer.descriptor));
        return kSuiteOK;
    });
}

OSErr Get(PIActionDescriptor* result, PIActionReference reference)
{
    // Unlike Play, Get needs both its out-parameter and its reference. On success it always hands
    // out a descriptor, an empty one when the answer has none, so the caller has one to free each
    // time.
    return SuiteCall("Control.Get", [&](TestHost& host) {
        if (!result) {
            host.Misuse("Control.Get without an out-parameter");
            return kSuiteFailed;
        }
        *result = nullptr;
        if (!IsLive(host, host.liveReferences, reference, "reference"))
            return kSuiteFailed;
        ScriptedAnswer answer = host.AnswerGet(reference);
        if (answer.result != kSuiteOK)
            return answer.result;
        *result = HandOut(host, answer.descriptor ? std::move(*answer.descriptor) : ActionItemList{});
        return kSuiteOK;
    });
}

OSErr StringIDToTypeID(const char* stringID, DescriptorTypeID* typeID)
{
    return SuiteCall("Control.StringIDToTypeID", [&](TestHost& host) {
        if (!stringID || !typeID) {
            host.Misuse("Control.StringIDToTypeID with a null argument");
            return kSuiteFailed;
        }
        *typeID = host.TypeID(stringID);
        return kSuiteOK;
    });
}

// The string and its NUL must fit: a buffer one short is refused and left untouched.
OSErr TypeIDToStringID(DescriptorTypeID typeID, char* buffer, uint32_t size)
{
    // For the identifier "time" the size must be at least 5, four characters and the NUL; 4 is
    // refused before anything is written.
    return SuiteCall("Control.TypeIDToStringID", [&](TestHost& host) {
        std::optional<std::string> stringID = host.Strings().StringID(typeID);
        if (!stringID || !buffer || size < stringID->size() + 1)
            return kSuiteFailed;
        std::memcpy(buffer, stringID->c_str(), stringID->size() + 1);
        return kSuiteOK;
    });
}

OSErr SuspendHistory(PIActionReference, PIHistoryProc proc, void* data, ASZString)
{
    // The callback runs inside this call, so its own suite calls get higher numbers than
    // SuspendHistory itself. The reference and the history name are ignored, and the callback's
    // result is narrowed to 16 bits.
    return SuiteCall("Control.SuspendHistory", [&](TestHost&) {
        if (!proc)
            return kSuiteFailed;
        return static_cast<OSErr>(proc(data));
    });
}

OSErr AddNotify(SPPluginRef, DescriptorEventID, PIActionNotifyProc, void*)
{
    // Notifications are not emulated. The call still passes through SuiteCall, so it is counted
    // and can be the one that fails.
    return SuiteCall("Control.AddNotify", [](TestHost&) { return kSuiteFailed; });
}

OSErr RemoveNotify(SPPluginRef, DescriptorEventID)
{
    return SuiteCall("Control.RemoveNotify", [](TestHost&) { return kSuiteFailed; });
}

OSErr MakeStringAlias(const char*, DescriptorTypeID)
{
    return SuiteCall("Control.MakeStringAlias", [](TestHost&) { return kSuiteFailed; });
}

} // namespace

// Designated initialisers must follow the order in which the struct declares its fields.
const PSActionControlProcs gTestControlSuite = {
    .Play = Play,
    .Get = Get,
    .StringIDToTypeID = StringIDToTypeID,
    .TypeIDToStringID = TypeIDToStringID,
    .AddNotify = AddNotify,
    .RemoveNotify = RemoveNotify,
    .SuspendHistory = SuspendHistory,
    .MakeStringAlias = MakeStringAlias,
};

} // namespace kvtest
