// The test host's list suite: values without keys on the shared descriptor core.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "SuiteCall.h"
#include "hosttest/TestHost.h"

namespace kvtest {
namespace {

// Common path of the members that work on an existing list. The pointer is checked against the
// host's live set before it is dereferenced, so `body` may use the record freely; a list that is
// not live ends in kSuiteFailed without running it.
template <typename Body>
OSErr OnList(const char* call, PIActionList list, Body body)
{
    return SuiteCall(call, [&](TestHost& host) {
        if (!IsLive(host, host.liveLists, list, "list"))
            return kSuiteFailed;
        return body(host, *list);
    });
}

// The value is built by the caller before the list is checked. Members whose input needs checking
// first, such as PutString and PutObject, therefore use OnList directly.
OSErr Append(const char* call, PIActionList list, _Descriptor value)
{
    return OnList(call, list, [&](TestHost&, PIActionListRecord& record) {
        record.items.push_back(std::move(value));
        return kSuiteOK;
    });
}

// Runs `read` on the value at `index` when it has the type (any type when `type` is 0).
template <typename Read>
OSErr ReadAt(const char* call, PIActionList list, uint32_t index, DescriptorTypeID type, Read read)
{
    return OnList(call, list, [&](TestHost& host, PIActionListRecord& record) -> OSErr {
        // Indexes start at 0: with 3 items 2 is the last valid one and 3 fails, and an empty list
        // fails them all.
        if (index >= record.items.size())
            return kSuiteFailed;
        const _Descriptor& value = *std::next(record.items.begin(), index);
        // Types must match exactly, with no conversion: GetFloat on an integer item fails.
        if (type != 0 && value.type != type)
            return kSuiteFailed;
        return read(host, value) ? kSuiteOK : kSuiteFailed;
    });
}

OSErr Make(PIActionList* list)
{
    return SuiteCall("List.Make", [&](TestHost& host) {
        // A missing out-parameter is logged as a misuse here, whereas the getters merely fail on
        // one.
        if (!list) {
            host.Misuse("List.Make without an out-parameter");
            return kSuiteFailed;
        }
        *list = new PIActionListRecord;
        // Without this entry later calls would not accept the list, and Free would refuse it.
        host.Adopt(host.liveLists, *list);
        return kSuiteOK;
    });
}

// Goes straight to the current host instead of through SuiteCall. Release erases the pointer from
// the live set before the delete, so a second Free of the same list finds nothing, logs a misuse
// and never deletes twice.
OSErr Free(PIActionList list)
{
    TestHost& host = TestHost::Current();
    if (!host.Release(host.liveLists, list, "list"))
        return kSuiteFailed;
    delete list;
    return kSuiteOK;
}

OSErr GetType(PIActionList list, uint32_t index, DescriptorTypeID* type)
{
    // Type 0 lets any item through, so a caller can ask for the type first and then pick the
    // matching getter.
    return ReadAt("List.GetType", list, index, 0, [&](TestHost&, const _Descriptor& value) {
        if (!type)
            return false;
        *type = value.type;
        return true;
    });
}

OSErr GetCount(PIActionList list, uint32_t* count)
{
    // An empty list is a success with a count of 0.
    return OnList("List.GetCount", list, [&](TestHost&, PIActionListRecord& record) {
        if (!count)
            return kSuiteFailed;
        *count = static_cast<uint32_t>(record.items.size());
        return kSuiteOK;
    });
}

OSErr PutInteger(PIActionList list, int32_t value)
{
    // List items have no key, so the key argument is 0 in all the Put members.
    return Append("List.PutInteger", list, MakeIntegerItem(0, value));
}

OSErr PutFloat(PIActionList list, double value) { return Append("List.PutFloat", list, MakeFloatItem(0, value)); }

OSErr PutBoolean(PIActionList list, PIBoolean value)
{
    return Append("List.PutBoolean", list, MakeBooleanItem(0, value));
}

OSErr PutString(PIActionList list, const char* text)
{
    return OnList("List.PutString", list, [&](TestHost&, PIActionListRecord& record) {
        // Has to precede MakeStringItem, which would otherwise be handed the null pointer.
        if (!text)
            return kSuiteFailed;
        record.items.push_back(MakeStringItem(0, text));
        return kSuiteOK;
    });
}

OSErr PutObject(PIActionList list, DescriptorClassID classID, PIActionDescriptor value)
{
    return OnList("List.PutObject", list, [&](TestHost& host, PIActionListRecord& record) {
        // The descriptor must prove live before value->items is read. It stays in the live set
        // afterwards, so the caller still has to free it.
        if (!IsLive(host, host.liveDescriptors, value, "descriptor"))
            return kSuiteFailed;
        record.items.push_back(MakeObjectItem(0, typeObject, classID, value->items));
        return kSuiteOK;
    });
}

// Shared by getters that fill a single out-parameter. A null `out` is tested last, after list,
// index and type, and on any failure *out keeps its old value.
template <typename T, typename Convert>
OSErr GetValue(const char* call, PIActionList list, uint32_t index, DescriptorTypeID type, T* out, Convert convert)
{
    return ReadAt(call, list, index, type, [&](TestHost&, const _Descriptor& value) {
        if (!out)
            return false;
        *out = convert(value);
        return true;
    });
}

OSErr GetInteger(PIActionList list, uint32_t index, int32_t* value)
{
    // The cast makes the low code signed: 0xFFFFFFFF comes out as -1.
    return GetValue("List.GetInteger", list, index, typeInteger, value,
                    [](const _Descriptor& item) { return static_cast<int32_t>(item.LowCode()); });
}

OSErr GetFloat(PIActionList list, uint32_t index, double* value)
{
    return GetValue("List.GetFloat", list, index, typeFloat, value, [](const _Descriptor& item) { return item.number; });
}

OSErr GetBoolean(PIActionList list, uint32_t index, PIBoolean* value)
{
    return GetValue("List.GetBoolean", list, index, typeBoolean, value,
                    [](const _Descriptor& item) { return static_cast<PIBoolean>(item.value); });
}

OSErr GetString(PIActionList list, uint32_t index, char* buffer, uint32_t size)
{
    return ReadAt("List.GetString", list, index, typeChar, [&](TestHost&, const _Descriptor& value) {
        // A size of 0 has to be refused, as size - 1 below would wrap to the largest uint32_t and
        // let the copy overrun the buffer.
        if (!buffer || size == 0)
            return false;
        // Text that doesn't fit is cut and still counts as success: "layer" with a size of 4 gives
        // "lay" and the terminator.
        const size_t length = std::min<size_t>(value.text.size(), size - 1);
        std::memcpy(buffer, value.text.data(), length);
        buffer[length] = '\0';
        return true;
    });
}

// The terminator is not included, so reading "layer" whole takes the reported 5 plus 1 bytes.
OSErr GetStringLength(PIActionList list, uint32_t index, uint32_t* length)
{
    return GetValue("List.GetStringLength", list, index, typeChar, length,
                    [](const _Descriptor& item) { return static_cast<uint32_t>(item.text.size()); });
}

OSErr GetObject(PIActionList list, uint32_t index, DescriptorClassID* classID, PIActionDescriptor* value)
{
    return ReadAt("List.GetObject", list, index, typeObject, [&](TestHost& host, const _Descriptor& item) {
        // Checked before the allocation, so a failing call leaves no descriptor behind.
        if (!classID || !value)
            return false;
        *classID = item.LowCode();
        *value = new PIActionDescriptorRecord{item.object};
        // The new descriptor belongs to the caller; until freed it shows up in Live().descriptors.
        host.Adopt(host.liveDescriptors, *value);
        return true;
    });
}

} // namespace

// Designated initializers have to keep the order in which PSActionListProcs declares its members.
const PSActionListProcs gTestListSuite = {
    .Make = Make,
    .Free = Free,
    .GetType = GetType,
    .GetCount = GetCount,
    .PutInteger = PutInteger,
    .PutFloat = PutFloat,
    .PutBoolean = PutBoolean,
    .PutString = PutString,
    .PutObject = PutObject,
    .GetInteger = GetInteger,
    .GetFloat = GetFloat,
    .GetBoolean = GetBoolean,
    .GetString = GetString,
    .GetStringLength = GetStringLength,
    .GetObject = GetObject,
};

} // namespace kvtest
