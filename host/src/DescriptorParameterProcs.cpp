#include "host/DescriptorParameterProcs.h"

#include <algorithm>
#include <vector>

#include "host/ActionDescriptor.h"
#include "host/DescriptorHandle.h"
#include "platform/LiveObjects.h"
#include "pluginapi/PIBarrier.h"

// The items of the descriptor read and the keys the plug-in said it expects.
struct PIReadDescriptorRecord {
    ActionItemList items;
    std::vector<DescriptorKeyID> expected;
};

struct PIWriteDescriptorRecord {
    ActionItemList items;
};

namespace {

// A plug-in's key list ends with 0; a list without its end is read no further than this.
constexpr size_t kMaxExpectedKeys = 1024;

// Tokens come back from plug-ins: only live ones of the right kind are closed.
constexpr uint32_t kReadTokenKind = PI_FOURCC('K', 'V', 'r', 'd');
constexpr uint32_t kWriteTokenKind = PI_FOURCC('K', 'V', 'w', 'd');

template <class Record>
Record* Registered(Record* record, uint32_t kind)
{
    try {
        plat::RegisterLiveObject(kind, record, nullptr);
    } catch (...) {
        delete record;
        throw;
    }
    return record;
}

// The token when it is live, no longer registered afterwards; else null.
template <class Record>
Record* Closing(Record* token, uint32_t kind)
{
    if (!token || !plat::IsLiveObject(kind, token))
        return nullptr;
    plat::UnregisterLiveObject(kind, token);
    return token;
}

std::vector<DescriptorKeyID> ExpectedKeys(const DescriptorKeyID* keys)
{
    std::vector<DescriptorKeyID> expected;
    for (size_t i = 0; keys && i < kMaxExpectedKeys && keys[i] != 0; ++i)
        expected.push_back(keys[i]);
    return expected;
}

// Null for a handle that holds no descriptor.
PIReadDescriptor OpenReadDescriptor(PIDescriptorHandle descriptor, const DescriptorKeyID* keys)
{
    return PIGuardValue(
        [&]() -> PIReadDescriptor {
            auto items = ReadDescriptorHandle(descriptor);
            if (!items)
                return nullptr;
            return Registered(new PIReadDescriptorRecord{std::move(*items), ExpectedKeys(keys)},
                              kReadTokenKind);
        },
        nullptr);
}

OSErr CloseReadDescriptor(PIReadDescriptor given)
{
    PIReadDescriptor token = Closing(given, kReadTokenKind);
    if (!token)
        return paramErr;
    const bool complete =
        std::all_of(token->expected.begin(), token->expected.end(),
                    [token](DescriptorKeyID key) { return FindItem(token->items, key) != nullptr; });
    delete token;
    return complete ? OSErr{noErr} : kDescriptorParameterMissing;
}

PIWriteDescriptor OpenWriteDescriptor()
{
    return PIGuardValue(
        []() -> PIWriteDescriptor { return Registered(new PIWriteDescriptorRecord{}, kWriteTokenKind); },
        nullptr);
}

// The written descriptor as a new handle that the plug-in hands back in its parameters.
OSErr CloseWriteDescriptor(PIWriteDescriptor given, PIDescriptorHandle* descriptor)
{
    PIWriteDescriptor token = Closing(given, kWriteTokenKind);
    if (!token || !descriptor) {
        delete token;
        return paramErr;
    }
    const OSErr result = PIGuard(
        [&]() -> OSErr {
            *descriptor = MakeDescriptorHandle(token->items);
            return *descriptor ? OSErr{noErr} : OSErr{paramErr};
        },
        paramErr);
    delete token;
    return result;
}

} // namespace

const ReadDescriptorProcs gReadDescriptorProcs = {1, 2, OpenReadDescriptor, CloseReadDescriptor};
const WriteDescriptorProcs gWriteDescriptorProcs = {1, 2, OpenWriteDescriptor, CloseWriteDescriptor};
