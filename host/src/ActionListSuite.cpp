// The action list suite a test host offers: lists of values without keys, kept as item lists
// like descriptors. A value is read by index and must be of the type asked for.

#include <iterator>

#include "ActionGuard.h"
#include "ActionItemAccess.h"
#include "host/ActionDescriptor.h"
#include "host/ActionSuites.h"

namespace _ActionList {
namespace {

// The pointer answered is borrowed from the list, so it must not be kept past a Free. An index has
// to be below the item count: in a list of three items 2 finds the last one and 3 gives null, and
// an empty list refuses every index.
const _Descriptor* At(PIActionList list, uint32_t index)
{
    if (!list || index >= list->items.size())
        return nullptr;
    return &*std::next(list->items.begin(), index);
}

// A missing item and one of another type both end as null, so the getters built on this answer
// kActionFailed for either and the plug-in can't tell them apart.
const _Descriptor* At(PIActionList list, uint32_t index, DescriptorTypeID type)
{
    const _Descriptor* item = At(list, index);
    return item && item->type == type ? item : nullptr;
}

// The lookup is passed as a lambda, so it runs inside ReadItem's exception barrier and *out stays
// untouched when it finds nothing.
template <typename T, typename Convert>
OSErr ReadValue(PIActionList list, uint32_t index, DescriptorTypeID type, T* out, Convert convert)
{
    return ReadItem([&] { return At(list, index, type); }, out, convert);
}

OSErr Make(PIActionList* list)
{
    // The allocation happens inside the barrier, so running out of memory becomes an error code
    // and *list keeps its old value. The new record belongs to the plug-in until it calls Free.
    return ActionGuard([&]() -> OSErr {
        if (!list)
            return kActionFailed;
        *list = new PIActionListRecord;
        return noErr;
    });
}

OSErr Free(PIActionList list)
{
    // Deleting null does nothing, so a null list also gets noErr here.
    delete list;
    return noErr;
}

OSErr GetType(PIActionList list, uint32_t index, DescriptorTypeID* type)
{
    // The lookup without a type is used on purpose: a plug-in can ask for the type first and then
    // pick the getter that will accept the item.
    const _Descriptor* item = At(list, index);
    if (!item || !type)
        return kActionFailed;
    *type = item->type;
    return noErr;
}

OSErr GetCount(PIActionList list, uint32_t* count)
{
    if (!list || !count)
        return kActionFailed;
    *count = static_cast<uint32_t>(list->items.size());
    return noErr;
}

OSErr PutInteger(PIActionList list, int32_t value)
{
    // List values carry no key, so the first argument of the item makers is 0 in every Put
    // procedure here.
    return AppendItem(list, [&] { return MakeIntegerItem(0, value); });
}

OSErr PutFloat(PIActionList list, double value)
{
    return AppendItem(list, [&] { return MakeFloatItem(0, value); });
}

OSErr PutBoolean(PIActionList list, PIBoolean value)
{
    return AppendItem(list, [&] { return MakeBooleanItem(0, value); });
}

OSErr PutString(PIActionList list, const char* text)
{
    // AppendItem checks only the list, so a null text has to be refused before the lambda would
    // hand it on.
    if (!text)
        return kActionFailed;
    return AppendItem(list, [&] { return MakeStringItem(0, text); });
}

OSErr PutObject(PIActionList list, DescriptorClassID classID, PIActionDescriptor value)
{
    if (!value)
        return kActionFailed;
    // The descriptor is only read and not freed here, so it remains the plug-in's to free.
    return AppendItem(list, [&] { return MakeObjectItem(0, typeObject, classID, value->items); });
}

OSErr GetInteger(PIActionList list, uint32_t index, int32_t* value)
{
    // The cast restores the sign: a stored code of 0xFFFFFFFF is read back as -1.
    return ReadValue(list, index, typeInteger, value,
                     [](const _Descriptor& item) { return static_cast<int32_t>(item.LowCode()); });
}

OSErr GetFloat(PIActionList list, uint32_t index, double* value)
{
    return ReadValue(list, index, typeFloat, value, [](const _Descriptor& item) { return item.number; });
}

OSErr GetBoolean(PIActionList list, uint32_t index, PIBoolean* value)
{
    return ReadValue(list, index, typeBoolean, value,
                     [](const _Descriptor& item) { return static_cast<PIBoolean>(item.value); });
}

OSErr GetString(PIActionList list, uint32_t index, char* buffer, uint32_t size)
{
    return ReadItemString([&] { return At(list, index, typeChar); }, buffer, size);
}

OSErr GetStringLength(PIActionList list, uint32_t index, uint32_t* length)
{
    // The length leaves out the NUL, so GetString needs a buffer one larger: a text of 5
    // characters needs size 6. With size 4 it gets 3 characters and a NUL, and still noErr.
    return ReadValue(list, index, typeChar, length,
                     [](const _Descriptor& item) { return static_cast<uint32_t>(item.text.size()); });
}

OSErr GetObject(PIActionList list, uint32_t index, DescriptorClassID* classID, PIActionDescriptor* value)
{
    // Two calls for the same index hand out two descriptors, and each has to be freed.
    return ReadItemObject([&] { return At(list, index, typeObject); }, classID, value);
}

} // namespace
} // namespace _ActionList

// The designators must follow the declaration order of PSActionListProcs, and a member left out
// would be a null pointer.
const PSActionListProcs gPSActionListSuite = {
    .Make = _ActionList::Make,
    .Free = _ActionList::Free,
    .GetType = _ActionList::GetType,
    .GetCount = _ActionList::GetCount,
    .PutInteger = _ActionList::PutInteger,
    .PutFloat = _ActionList::PutFloat,
    .PutBoolean = _ActionList::PutBoolean,
    .PutString = _ActionList::PutString,
    .PutObject = _ActionList::PutObject,
    .GetInteger = _ActionList::GetInteger,
    .GetFloat = _ActionList::GetFloat,
    .GetBoolean = _ActionList::GetBoolean,
    .GetString = _ActionList::GetString,
    .GetStringLength = _ActionList::GetStringLength,
    .GetObject = _ActionList::GetObject,
};
