// The test host's descriptor suite: the emulated host's procedures on the shared core, with the
// host's counting and failures around them, and the lists, aliases, integer arrays, key sets and
// Unicode strings that the emulated host does not offer.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "SuiteCall.h"
#include "host/ActionSuites.h"
#include "host/ZStringSuite.h"
#include "hosttest/TestHost.h"
#include "platform/Handle.h"

namespace kvtest {
namespace {

// Left undefined, so that only procedures matching the specialisation below, with a descriptor as
// first parameter, can be forwarded.
template <typename Proc>
struct Forward;

// Runs the emulated host's procedure on a live descriptor.
template <typename... Args>
struct Forward<OSErr (*)(PIActionDescriptor, Args...)> {
    // The member and the call's name are template arguments because a table entry is a plain
    // function pointer and cannot carry data. Each pair thus gives a function of its own with
    // exactly the signature of the entry.
    template <OSErr (*const PSActionDescriptorProcs::*Member)(PIActionDescriptor, Args...), CallName Name>
    static OSErr Call(PIActionDescriptor descriptor, Args... args)
    {
        return SuiteCall(Name.text, [&](TestHost& host) {
            // Only the leading descriptor is checked here; the other arguments go to the emulated
            // host's procedure as they came.
            if (!IsLive(host, host.liveDescriptors, descriptor, "descriptor"))
                return kSuiteFailed;
            return (gPSActionDescriptorSuite.*Member)(descriptor, args...);
        });
    }
};

// KV_FORWARD(PutInteger) makes a function that calls the PutInteger of gPSActionDescriptorSuite
// under the name "Descriptor.PutInteger". That name is what a test reads in the gate's list of
// calls and in the sweep's messages.
#define KV_FORWARD(proc)                                                                            \
    &Forward<decltype(PSActionDescriptorProcs::proc)>::Call<&PSActionDescriptorProcs::proc,        \
                                                            "Descriptor." #proc>

// Runs `body` on a live descriptor.
template <typename Body>
OSErr OnDescriptor(const char* call, PIActionDescriptor descriptor, Body body)
{
    // The order matters: the call is counted and may fail by injection first, then the descriptor
    // is checked, and only then is it dereferenced for the body.
    return SuiteCall(call, [&](TestHost& host) {
        if (!IsLive(host, host.liveDescriptors, descriptor, "descriptor"))
            return kSuiteFailed;
        return body(host, *descriptor);
    });
}

// Like OnDescriptor, for procedures whose out-parameter receives a new descriptor that the host
// now counts.
template <OSErr (*const PSActionDescriptorProcs::*Member)(PIActionDescriptor, DescriptorKeyID,
                                                          DescriptorClassID*, PIActionDescriptor*),
          CallName Name>
OSErr GetNewObject(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID* classID,
                   PIActionDescriptor* value)
{
    // The body takes the descriptor pointer from the enclosing function, since the emulated
    // procedure wants the pointer and not the record.
    return OnDescriptor(Name.text, descriptor, [&](TestHost& host, PIActionDescriptorRecord&) {
        const OSErr result = (gPSActionDescriptorSuite.*Member)(descriptor, key, classID, value);
        // Adopted only on success, when *value holds a new object. Without this step a leak of it
        // would not show in the live counts, and passing it to another procedure would be reported
        // as a misuse.
        if (result == kSuiteOK)
            host.Adopt(host.liveDescriptors, *value);
        return result;
    });
}

// Callers read the item's object or data field according to the type they ask for here, and answer
// kSuiteFailed when the result is null.
const _Descriptor* Lookup(const PIActionDescriptorRecord& descriptor, DescriptorKeyID key, DescriptorTypeID type)
{
    return FindItem(descriptor.items, key, type);
}

OSErr Make(PIActionDescriptor* descriptor)
{
    // There is no descriptor to check yet, so this uses SuiteCall directly. The new record starts
    // empty and belongs to the caller until Free.
    return SuiteCall("Descriptor.Make", [&](TestHost& host) {
        if (!descriptor) {
            host.Misuse("Descriptor.Make without an out-parameter");
            return kSuiteFailed;
        }
        *descriptor = new PIActionDescriptorRecord;
        host.Adopt(host.liveDescriptors, *descriptor);
        return kSuiteOK;
    });
}

OSErr Free(PIActionDescriptor descriptor)
{
    // Free does not go through SuiteCall: it takes no call number and cannot be made to fail, so a
    // member can always clean up after an injected failure.
    TestHost& host = TestHost::Current();
    // The host must accept the release before the delete, so a pointer it does not know, or one
    // already freed, is not deleted.
    if (!host.Release(host.liveDescriptors, descriptor, "descriptor"))
        return kSuiteFailed;
    delete descriptor;
    return kSuiteOK;
}

OSErr GetReference(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionReference* value)
{
    return OnDescriptor("Descriptor.GetReference", descriptor, [&](TestHost& host, PIActionDescriptorRecord&) {
        const OSErr result = gPSActionDescriptorSuite.GetReference(descriptor, key, value);
        // The reference is a new object that the caller owns, and it has to be in the live set
        // before Control.Get will accept it.
        if (result == kSuiteOK)
            host.Adopt(host.liveReferences, *value);
        return result;
    });
}

OSErr GetZString(PIActionDescriptor descriptor, DescriptorKeyID key, ASZString* value)
{
    return OnDescriptor("Descriptor.GetZString", descriptor, [&](TestHost& host, PIActionDescriptorRecord&) {
        const OSErr result = gPSActionDescriptorSuite.GetZString(descriptor, key, value);
        // Enters the string in the map that PutZString consults, so a string read from one
        // descriptor can be put into another.
        if (result == kSuiteOK)
            host.liveZStrings[*value] = 1;
        return result;
    });
}

OSErr HandleToDescriptor(PIDescriptorHandle handle, PIActionDescriptor* descriptor)
{
    // The input is a handle, so the live check of OnDescriptor does not apply; only the descriptor
    // made from it is registered.
    return SuiteCall("Descriptor.HandleToDescriptor", [&](TestHost& host) {
        const OSErr result = gPSActionDescriptorSuite.HandleToDescriptor(handle, descriptor);
        if (result == kSuiteOK)
            host.Adopt(host.liveDescriptors, *descriptor);
        return result;
    });
}

OSErr PutList(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionList list)
{
    return OnDescriptor("Descriptor.PutList", descriptor, [&](TestHost& host, PIActionDescriptorRecord& record) {
        // Two objects have to be live here: OnDescriptor has checked the descriptor, and the list
        // is checked before its items are read.
        if (!IsLive(host, host.liveLists, list, "list"))
            return kSuiteFailed;
        // The items are not moved out, so the caller's list stays intact and is still the caller's
        // to free.
        record.items.push_back(MakeListItem(key, list->items));
        return kSuiteOK;
    });
}

OSErr GetList(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionList* list)
{
    return OnDescriptor("Descriptor.GetList", descriptor, [&](TestHost& host, PIActionDescriptorRecord& record) {
        // A missing key and a missing out-parameter both fail without a new list being made.
        const _Descriptor* item = Lookup(record, key, typeValueList);
        if (!item || !list)
            return kSuiteFailed;
        *list = new PIActionListRecord{item->object};
        // The new list is separate from the item it was read from: changing or freeing it leaves
        // the descriptor as it was.
        host.Adopt(host.liveLists, *list);
        return kSuiteOK;
    });
}

// An alias item keeps a copy of the handle's bytes.
OSErr PutAlias(PIActionDescriptor descriptor, DescriptorKeyID key, Handle alias)
{
    return OnDescriptor("Descriptor.PutAlias", descriptor, [&](TestHost& host, PIActionDescriptorRecord& record) {
        // Checked before locking, because the size and bytes of something that is no live handle
        // cannot be read.
        if (!plat::IsLiveHandle(alias)) {
            host.Misuse("Descriptor.PutAlias of what is no live handle");
            return kSuiteFailed;
        }
        // The bytes are copied while the handle is locked, and it is unlocked again before the
        // item is stored. The caller keeps the handle.
        const auto* bytes = static_cast<const uint8_t*>(plat::LockHandle(alias));
        std::vector<uint8_t> copy(bytes, bytes + plat::HandleSize(alias));
        plat::UnlockHandle(alias);
        record.items.push_back(MakeAliasItem(key, std::move(copy)));
        return kSuiteOK;
    });
}

OSErr GetAlias(PIActionDescriptor descriptor, DescriptorKeyID key, Handle* alias)
{
    return OnDescriptor("Descriptor.GetAlias", descriptor, [&](TestHost&, PIActionDescriptorRecord& record) {
        const _Descriptor* item = Lookup(record, key, typeAlias);
        if (!item || !alias)
            return kSuiteFailed;
        // The caller gets a new handle of its own, sized to the stored bytes.
        Handle made = plat::NewHandle(static_cast<int64_t>(item->data.size()));
        // Running out of memory has its own code, apart from the kSuiteFailed of a missing item.
        if (!made)
            return static_cast<OSErr>(memFullErr);
        // An alias without bytes still succeeds with a handle of size 0; there is just nothing to
        // lock or copy.
        if (!item->data.empty()) {
            std::memcpy(plat::LockHandle(made), item->data.data(), item->data.size());
            plat::UnlockHandle(made);
        }
        *alias = made;
        return kSuiteOK;
    });
}

OSErr PutIntegers(PIActionDescriptor descriptor, DescriptorKeyID key, uint32_t count, const int32_t* values)
{
    return OnDescriptor("Descriptor.PutIntegers", descriptor, [&](TestHost&, PIActionDescriptorRecord& record) {
        // A null array is accepted with a count of 0, which stores an empty list.
        if (!values && count > 0)
            return kSuiteFailed;
        ActionItemList list;
        // The elements carry key 0, as list members are found by position. A count of 2 with the
        // values 7 and 9 stores one list item under `key` that holds two integer items.
        for (uint32_t i = 0; i < count; ++i)
            list.push_back(MakeIntegerItem(0, values[i]));
        record.items.push_back(MakeListItem(key, std::move(list)));
        return kSuiteOK;
    });
}

// The first `count` integers of the list; fails when it holds fewer or anything else.
OSErr GetIntegers(PIActionDescriptor descriptor, DescriptorKeyID key, uint32_t count, int32_t* values)
{
    return OnDescriptor("Descriptor.GetIntegers", descriptor, [&](TestHost&, PIActionDescriptorRecord& record) {
        const _Descriptor* item = Lookup(record, key, typeValueList);
        // The length is tested before anything is written: with three integers stored, a count of
        // 2 gives the first two and a count of 4 fails with `values` untouched.
        if (!item || (!values && count > 0) || item->object.size() < count)
            return kSuiteFailed;
        auto value = item->object.begin();
        for (uint32_t i = 0; i < count; ++i, ++value) {
            // The type is tested element by element, so when the second is no integer the call
            // fails with values[0] already written. Callers must not use the array after a
            // failure.
            if (value->type != typeInteger)
                return kSuiteFailed;
            values[i] = static_cast<int32_t>(value->LowCode());
        }
        return kSuiteOK;
    });
}

// `keys` ends with 0; true when every key is present.
OSErr HasKeys(PIActionDescriptor descriptor, const DescriptorKeyID* keys, PIBoolean* hasKeys)
{
    return OnDescriptor("Descriptor.HasKeys", descriptor, [&](TestHost&, PIActionDescriptorRecord& record) {
        if (!keys || !hasKeys)
            return kSuiteFailed;
        // Starts true, so a list holding only the closing 0 counts as all present. Once a key is
        // missing the result stays false, and the remaining keys are no longer looked up.
        bool all = true;
        for (const DescriptorKeyID* key = keys; *key != 0; ++key)
            all = all && FindItem(record.items, *key) != nullptr;
        *hasKeys = all;
        return kSuiteOK;
    });
}

OSErr PutZString(PIActionDescriptor descriptor, DescriptorKeyID key, ASZString zstring)
{
    return OnDescriptor("Descriptor.PutZString", descriptor, [&](TestHost& host, PIActionDescriptorRecord& record) {
        // The lookup comes before zstring->text is read, since a pointer that is not in the map
        // may not be a string at all.
        if (!host.liveZStrings.contains(zstring)) {
            host.Misuse(zstring ? "unknown ZString" : "null ZString");
            return kSuiteFailed;
        }
        // The item is made from the text, not from the ZString, so the caller still has to release
        // its string.
        record.items.push_back(MakeStringItem(key, zstring->text));
        return kSuiteOK;
    });
}

} // namespace

// Entries made with KV_FORWARD add only the counting, the injected failure and the live check. A
// procedure that hands out a new descriptor, reference, list or ZString needs a wrapper that
// registers it, as GetObject and GetReference have; forwarded plainly, its result would be unknown
// to the host.
const PSActionDescriptorProcs gTestDescriptorSuite = {
    .Make = Make,
    .Free = Free,
    .GetType = KV_FORWARD(GetType),
    .GetKey = KV_FORWARD(GetKey),
    .HasKey = KV_FORWARD(HasKey),
    .GetCount = KV_FORWARD(GetCount),
    .IsEqual = KV_FORWARD(IsEqual),
    .Erase = KV_FORWARD(Erase),
    .Clear = KV_FORWARD(Clear),
    .PutInteger = KV_FORWARD(PutInteger),
    .PutInteger64 = KV_FORWARD(PutInteger64),
    .PutFloat = KV_FORWARD(PutFloat),
    .PutUnitFloat = KV_FORWARD(PutUnitFloat),
    .PutBoolean = KV_FORWARD(PutBoolean),
    .PutString = KV_FORWARD(PutString),
    .PutEnumerated = KV_FORWARD(PutEnumerated),
    .PutClass = KV_FORWARD(PutClass),
    .PutGlobalClass = KV_FORWARD(PutGlobalClass),
    .PutObject = KV_FORWARD(PutObject),
    .PutGlobalObject = KV_FORWARD(PutGlobalObject),
    .PutReference = KV_FORWARD(PutReference),
    .PutData = KV_FORWARD(PutData),
    .GetInteger = KV_FORWARD(GetInteger),
    .GetInteger64 = KV_FORWARD(GetInteger64),
    .GetFloat = KV_FORWARD(GetFloat),
    .GetUnitFloat = KV_FORWARD(GetUnitFloat),
    .GetBoolean = KV_FORWARD(GetBoolean),
    .GetString = KV_FORWARD(GetString),
    .GetStringLength = KV_FORWARD(GetStringLength),
    .GetEnumerated = KV_FORWARD(GetEnumerated),
    .GetClass = KV_FORWARD(GetClass),
    .GetGlobalClass = KV_FORWARD(GetGlobalClass),
    .GetObject = GetNewObject<&PSActionDescriptorProcs::GetObject, "Descriptor.GetObject">,
    .GetGlobalObject = GetNewObject<&PSActionDescriptorProcs::GetGlobalObject, "Descriptor.GetGlobalObject">,
    .GetReference = GetReference,
    .GetData = KV_FORWARD(GetData),
    .GetDataLength = KV_FORWARD(GetDataLength),
    .GetZString = GetZString,
    .AsHandle = KV_FORWARD(AsHandle),
    .HandleToDescriptor = HandleToDescriptor,
    .PutList = PutList,
    .GetList = GetList,
    .PutAlias = PutAlias,
    .GetAlias = GetAlias,
    .PutIntegers = PutIntegers,
    .GetIntegers = GetIntegers,
    .HasKeys = HasKeys,
    .PutZString = PutZString,
};

} // namespace kvtest
