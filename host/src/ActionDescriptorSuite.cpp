/*
 * Answers the descriptor calls of plug-ins through one table of procedures. A descriptor is a heap
 * record with a list of items; Make and HandleToDescriptor create one, which the plug-in holds
 * until it passes it to Free. The puts build an item and hand it to AppendItem, and the typed
 * getters look for the first item with both the key and the type they expect and convert its
 * content. Values put in are copied, so a plug-in still owns what it passed.
 */
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "ActionGuard.h"
#include "ActionItemAccess.h"
#include "host/ActionDescriptor.h"
#include "host/ActionSuites.h"
#include "host/DescriptorHandle.h"
#include "host/MoreSuites.h"
#include "host/ZStringSuite.h"

namespace _ActionDescriptor {
namespace {

// Null stands for a null descriptor as well as for a missing item, so the readers need one test
// for both. A key whose item has another type counts as missing: no getter turns an integer into a
// float.
const _Descriptor* Lookup(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorTypeID type)
{
    return descriptor ? FindItem(descriptor->items, key, type) : nullptr;
}

// Reads the first item of that key and type into *out through `convert`.
template <typename T, typename Convert>
OSErr ReadValue(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorTypeID type, T* out,
                Convert convert)
{
    return ReadItem([&] { return Lookup(descriptor, key, type); }, out, convert);
}

// Objects have two results, the class and the nested descriptor, hence a reader of their own;
// GetObject and GetGlobalObject differ only in the type they ask for.
OSErr ReadObject(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorTypeID type,
                 DescriptorClassID* classID, PIActionDescriptor* value)
{
    return ReadItemObject([&] { return Lookup(descriptor, key, type); }, classID, value);
}

OSErr Make(PIActionDescriptor* descriptor)
{
    return ActionGuard([&]() -> OSErr {
        if (!descriptor)
            return kActionFailed;
        *descriptor = new PIActionDescriptorRecord;
        return noErr;
    });
}

// A null descriptor is accepted, since deleting null does nothing, and answers 0. Copies of its
// items in other descriptors are not touched, but the pointer itself must not be used again.
OSErr Free(PIActionDescriptor descriptor)
{
    return ActionGuard([&]() -> OSErr {
        delete descriptor;
        return noErr;
    });
}

// Reports the first item of the key whatever its type, so a caller can learn from it which getter
// fits.
OSErr GetType(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorTypeID* type)
{
    return ActionGuard([&]() -> OSErr {
        const _Descriptor* item = descriptor ? FindItem(descriptor->items, key) : nullptr;
        if (!item || !type)
            return kActionFailed;
        *type = item->type;
        return noErr;
    });
}

// Past the end the key is left as it is and the answer is still 0.
OSErr GetKey(PIActionDescriptor descriptor, uint32_t index, DescriptorKeyID* key)
{
    return ActionGuard([&]() -> OSErr {
        if (!descriptor || !key)
            return kActionBadParameter;
        // Indexes start at 0: with three items, 0 to 2 give a key and 3 changes nothing. A caller
        // therefore takes its bound from GetCount, not from the answer.
        if (index < descriptor->items.size())
            *key = std::next(descriptor->items.begin(), index)->key;
        return noErr;
    });
}

OSErr HasKey(PIActionDescriptor descriptor, DescriptorKeyID key, PIBoolean* hasKey)
{
    return ActionGuard([&]() -> OSErr {
        if (!hasKey)
            return kActionBadParameter;
        *hasKey = false;
        // The result is already false when the descriptor is tested, so a null descriptor leaves a
        // defined value beside the error.
        if (!descriptor)
            return kActionBadParameter;
        *hasKey = FindItem(descriptor->items, key) != nullptr;
        return noErr;
    });
}

// Counts items, not different keys, so a key held twice counts twice; this matches the indexes
// that GetKey takes. A null descriptor gives a count of 0 beside the failure.
OSErr GetCount(PIActionDescriptor descriptor, uint32_t* count)
{
    return ActionGuard([&]() -> OSErr {
        if (!count)
            return kActionFailed;
        *count = 0;
        if (!descriptor)
            return kActionFailed;
        *count = static_cast<uint32_t>(descriptor->items.size());
        return noErr;
    });
}

OSErr IsEqual(PIActionDescriptor a, PIActionDescriptor b, PIBoolean* isEqual)
{
    return ActionGuard([&]() -> OSErr {
        if (!isEqual)
            return kActionFailed;
        // The same pointer on both sides is equal without a look at the items, two nulls included.
        // This changes the result too: a descriptor with a 64-bit integer or raw data equals
        // itself here but not a copy of itself, because ItemsEqual never takes such items as
        // equal.
        if (a == b)
            *isEqual = true;
        else
            *isEqual = a && b && ItemListsEqual(a->items, b->items);
        return noErr;
    });
}

OSErr Erase(PIActionDescriptor descriptor, DescriptorKeyID key)
{
    return ActionGuard([&]() -> OSErr {
        if (!descriptor)
            return kActionFailed;
        // Only the first item of the key goes, whatever its type; a second one with the same key
        // would stay and be found from then on. A missing key is a failure.
        auto found = std::ranges::find(descriptor->items, key, &_Descriptor::key);
        if (found == descriptor->items.end())
            return kActionFailed;
        descriptor->items.erase(found);
        return noErr;
    });
}

OSErr Clear(PIActionDescriptor descriptor)
{
    return ActionGuard([&]() -> OSErr {
        if (!descriptor)
            return kActionFailed;
        descriptor->items.clear();
        return noErr;
    });
}

// ---- Put ----

OSErr PutInteger(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t value)
{
    return AppendItem(descriptor, [&] { return MakeIntegerItem(key, value); });
}

OSErr PutInteger64(PIActionDescriptor descriptor, DescriptorKeyID key, int64_t value)
{
    return AppendItem(descriptor, [&] { return MakeInteger64Item(key, value); });
}

OSErr PutFloat(PIActionDescriptor descriptor, DescriptorKeyID key, double value)
{
    return AppendItem(descriptor, [&] { return MakeFloatItem(key, value); });
}

OSErr PutUnitFloat(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorUnitID unit, double value)
{
    return AppendItem(descriptor, [&] { return MakeUnitFloatItem(key, unit, value); });
}

OSErr PutBoolean(PIActionDescriptor descriptor, DescriptorKeyID key, PIBoolean value)
{
    return AppendItem(descriptor, [&] { return MakeBooleanItem(key, value); });
}

OSErr PutString(PIActionDescriptor descriptor, DescriptorKeyID key, const char* text)
{
    // Tested first because a std::string cannot be made from a null pointer. The text is taken up
    // to its first NUL.
    if (!text)
        return kActionFailed;
    return AppendItem(descriptor, [&] { return MakeStringItem(key, text); });
}

OSErr PutEnumerated(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorEnumTypeID type,
                    DescriptorEnumID value)
{
    return AppendItem(descriptor, [&] { return MakeEnumeratedItem(key, type, value); });
}

// PutClass and PutGlobalClass keep the ID in the same way but under different types, so each needs
// its own getter: GetClass does not find a global class.
OSErr PutClass(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID classID)
{
    return AppendItem(descriptor, [&] { return MakeClassItem(key, typeType, classID); });
}

OSErr PutGlobalClass(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID classID)
{
    return AppendItem(descriptor, [&] { return MakeClassItem(key, typeGlobalClass, classID); });
}

// Shared by PutObject and PutGlobalObject. MakeObjectItem takes the list by value, so the new item
// has its own copy: later changes to the passed descriptor do not reach it, and the caller still
// has to free that descriptor.
OSErr PutObjectOfType(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorTypeID type,
                      DescriptorClassID classID, PIActionDescriptor value)
{
    if (!value)
        return kActionFailed;
    return AppendItem(descriptor, [&] { return MakeObjectItem(key, type, classID, value->items); });
}

OSErr PutObject(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID classID,
                PIActionDescriptor value)
{
    return PutObjectOfType(descriptor, key, typeObject, classID, value);
}

OSErr PutGlobalObject(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID classID,
                      PIActionDescriptor value)
{
    return PutObjectOfType(descriptor, key, typeGlobalObject, classID, value);
}

OSErr PutReference(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionReference value)
{
    if (!value)
        return kActionFailed;
    return AppendItem(descriptor, [&] { return MakeReferenceItem(key, *value); });
}

OSErr PutData(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t length, const void* bytes)
{
    // A zero length is refused as well, so no empty data item is made here; a negative one would
    // make the range below run backwards.
    if (length <= 0 || !bytes)
        return kActionFailed;
    const auto* first = static_cast<const uint8_t*>(bytes);
    // The bytes are copied, so the caller may reuse its buffer once the call returns.
    return AppendItem(descriptor, [&] { return MakeDataItem(key, std::vector<uint8_t>(first, first + length)); });
}

// ---- Get ----

OSErr GetInteger(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t* value)
{
    // Undoes the cast of MakeIntegerItem: a low code of 0xFFFFFFFF gives -1.
    return ReadValue(descriptor, key, typeInteger, value,
                     [](const _Descriptor& item) { return static_cast<int32_t>(item.LowCode()); });
}

OSErr GetInteger64(PIActionDescriptor descriptor, DescriptorKeyID key, int64_t* value)
{
    return ReadValue(descriptor, key, typeInteger64, value,
                     [](const _Descriptor& item) { return static_cast<int64_t>(item.value); });
}

OSErr GetFloat(PIActionDescriptor descriptor, DescriptorKeyID key, double* value)
{
    return ReadValue(descriptor, key, typeFloat, value, [](const _Descriptor& item) { return item.number; });
}

OSErr GetUnitFloat(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorUnitID* unit, double* value)
{
    // ReadValue carries one result, so the unit is written from inside the conversion and its
    // pointer has to be tested up front. When no item is found, the unit keeps its old content.
    if (!unit)
        return kActionFailed;
    return ReadValue(descriptor, key, typeUnitFloat, value, [&](const _Descriptor& item) {
        *unit = item.LowCode();
        return item.number;
    });
}

OSErr GetBoolean(PIActionDescriptor descriptor, DescriptorKeyID key, PIBoolean* value)
{
    // The value comes back as it was put: a 2 stays a 2 and is not turned into 1.
    return ReadValue(descriptor, key, typeBoolean, value,
                     [](const _Descriptor& item) { return static_cast<PIBoolean>(item.value); });
}

OSErr GetString(PIActionDescriptor descriptor, DescriptorKeyID key, char* buffer, uint32_t size)
{
    return ReadItemString([&] { return Lookup(descriptor, key, typeChar); }, buffer, size);
}

// Counts bytes without a terminating NUL: "abc" gives 3, and a character outside ASCII counts more
// than once in UTF-8.
OSErr GetStringLength(PIActionDescriptor descriptor, DescriptorKeyID key, uint32_t* length)
{
    return ReadValue(descriptor, key, typeChar, length,
                     [](const _Descriptor& item) { return static_cast<uint32_t>(item.text.size()); });
}

OSErr GetEnumerated(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorEnumTypeID* type,
                    DescriptorEnumID* value)
{
    if (!type)
        return kActionFailed;
    return ReadValue(descriptor, key, typeEnumerated, value, [&](const _Descriptor& item) {
        *type = item.LowCode();
        return item.HighCode();
    });
}

OSErr GetClass(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID* classID)
{
    return ReadValue(descriptor, key, typeType, classID, [](const _Descriptor& item) { return item.LowCode(); });
}

OSErr GetGlobalClass(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID* classID)
{
    return ReadValue(descriptor, key, typeGlobalClass, classID,
                     [](const _Descriptor& item) { return item.LowCode(); });
}

OSErr GetObject(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID* classID,
                PIActionDescriptor* value)
{
    return ReadObject(descriptor, key, typeObject, classID, value);
}

OSErr GetGlobalObject(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID* classID,
                      PIActionDescriptor* value)
{
    return ReadObject(descriptor, key, typeGlobalObject, classID, value);
}

// Each successful call makes a new reference record from the item's, so the caller owns the
// result.
OSErr GetReference(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionReference* value)
{
    return ReadValue(descriptor, key, typeActionReference, value,
                     [](const _Descriptor& item) { return new PIActionReferenceRecord(item.reference); });
}

// The buffer must hold all the bytes: a part of a data item is no value of it.
OSErr GetData(PIActionDescriptor descriptor, DescriptorKeyID key, void* buffer, int32_t size)
{
    return ActionGuard([&]() -> OSErr {
        const _Descriptor* item = Lookup(descriptor, key, typeRawData);
        // The sign is tested before the cast, which would turn -1 into a huge size and let the
        // copy run. For 5 stored bytes a size of 4 fails, while 8 copies 5 and leaves the other 3
        // as they were.
        if (!item || !buffer || size < 0 || static_cast<size_t>(size) < item->data.size())
            return kActionFailed;
        std::memcpy(buffer, item->data.data(), item->data.size());
        return noErr;
    });
}

OSErr GetDataLength(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t* length)
{
    return ReadValue(descriptor, key, typeRawData, length,
                     [](const _Descriptor& item) { return static_cast<int32_t>(item.data.size()); });
}

OSErr GetZString(PIActionDescriptor descriptor, DescriptorKeyID key, ASZString* value)
{
    return ActionGuard([&]() -> OSErr {
        const _Descriptor* item = Lookup(descriptor, key, typeChar);
        if (!item || !value)
            return kActionFailed;
        // The new string comes with one reference, which the caller must release. MakeZString's
        // four-character codes are cut to 16 bits here but stay different from 0: 'MEM ' is
        // 0x4D454D20 and becomes 0x4D20.
        return static_cast<OSErr>(MakeZString(item->text, value));
    });
}

// ---- Handles ----

OSErr AsHandle(PIActionDescriptor descriptor, PIDescriptorHandle* handle)
{
    return ActionGuard([&]() -> OSErr {
        if (!descriptor || !handle)
            return kActionFailed;
        PIDescriptorHandle made = MakeDescriptorHandle(descriptor->items);
        // The result is written only once the new handle exists, so a failure leaves the caller's
        // variable as it was.
        if (!made)
            return kActionFailed;
        *handle = made;
        return noErr;
    });
}

OSErr HandleToDescriptor(PIDescriptorHandle handle, PIActionDescriptor* descriptor)
{
    return ActionGuard([&]() -> OSErr {
        if (!descriptor)
            return kActionFailed;
        // The items are read before a record is made, so a handle that gives no items creates no
        // descriptor. On success they move into a new descriptor, which the caller frees.
        auto items = ReadDescriptorHandle(handle);
        if (!items)
            return kActionFailed;
        *descriptor = new PIActionDescriptorRecord{std::move(*items)};
        return noErr;
    });
}

// ---- Lists: a test host's only ----

OSErr PutList(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionList value)
{
    if (!value || !OffersMoreSuites())
        return kActionFailed;
    return AppendItem(descriptor, [&] { return MakeListItem(key, value->items); });
}

OSErr GetList(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionList* value)
{
    if (!OffersMoreSuites())
        return kActionFailed;
    // The result is a new list record that the caller owns, made from the item's values.
    return ReadValue(descriptor, key, typeValueList, value,
                     [](const _Descriptor& item) { return new PIActionListRecord{item.object}; });
}

// ---- Not offered: aliases, integer arrays, key sets and ZString puts ----

OSErr PutAlias(PIActionDescriptor, DescriptorKeyID, Handle) { return kActionFailed; }
OSErr GetAlias(PIActionDescriptor, DescriptorKeyID, Handle*) { return kActionFailed; }
OSErr PutIntegers(PIActionDescriptor, DescriptorKeyID, uint32_t, const int32_t*) { return kActionFailed; }
OSErr GetIntegers(PIActionDescriptor, DescriptorKeyID, uint32_t, int32_t*) { return kActionFailed; }
// Unlike HasKey, this does not set the result to false before it fails, so a caller must go by the
// answer.
OSErr HasKeys(PIActionDescriptor, const DescriptorKeyID*, PIBoolean*) { return kActionFailed; }
OSErr PutZString(PIActionDescriptor, DescriptorKeyID, ASZString) { return kActionFailed; }

} // namespace
} // namespace _ActionDescriptor

// C++ wants designated initialisers in the order of the struct's members, so a new procedure goes
// in at its member's place.
const PSActionDescriptorProcs gPSActionDescriptorSuite = {
    .Make = _ActionDescriptor::Make,
    .Free = _ActionDescriptor::Free,
    .GetType = _ActionDescriptor::GetType,
    .GetKey = _ActionDescriptor::GetKey,
    .HasKey = _ActionDescriptor::HasKey,
    .GetCount = _ActionDescriptor::GetCount,
    .IsEqual = _ActionDescriptor::IsEqual,
    .Erase = _ActionDescriptor::Erase,
    .Clear = _ActionDescriptor::Clear,
    .PutInteger = _ActionDescriptor::PutInteger,
    .PutInteger64 = _ActionDescriptor::PutInteger64,
    .PutFloat = _ActionDescriptor::PutFloat,
    .PutUnitFloat = _ActionDescriptor::PutUnitFloat,
    .PutBoolean = _ActionDescriptor::PutBoolean,
    .PutString = _ActionDescriptor::PutString,
    .PutEnumerated = _ActionDescriptor::PutEnumerated,
    .PutClass = _ActionDescriptor::PutClass,
    .PutGlobalClass = _ActionDescriptor::PutGlobalClass,
    .PutObject = _ActionDescriptor::PutObject,
    .PutGlobalObject = _ActionDescriptor::PutGlobalObject,
    .PutReference = _ActionDescriptor::PutReference,
    .PutData = _ActionDescriptor::PutData,
    .GetInteger = _ActionDescriptor::GetInteger,
    .GetInteger64 = _ActionDescriptor::GetInteger64,
    .GetFloat = _ActionDescriptor::GetFloat,
    .GetUnitFloat = _ActionDescriptor::GetUnitFloat,
    .GetBoolean = _ActionDescriptor::GetBoolean,
    .GetString = _ActionDescriptor::GetString,
    .GetStringLength = _ActionDescriptor::GetStringLength,
    .GetEnumerated = _ActionDescriptor::GetEnumerated,
    .GetClass = _ActionDescriptor::GetClass,
    .GetGlobalClass = _ActionDescriptor::GetGlobalClass,
    .GetObject = _ActionDescriptor::GetObject,
    .GetGlobalObject = _ActionDescriptor::GetGlobalObject,
    .GetReference = _ActionDescriptor::GetReference,
    .GetData = _ActionDescriptor::GetData,
    .GetDataLength = _ActionDescriptor::GetDataLength,
    .GetZString = _ActionDescriptor::GetZString,
    .AsHandle = _ActionDescriptor::AsHandle,
    .HandleToDescriptor = _ActionDescriptor::HandleToDescriptor,
    .PutList = _ActionDescriptor::PutList,
    .GetList = _ActionDescriptor::GetList,
    .PutAlias = _ActionDescriptor::PutAlias,
    .GetAlias = _ActionDescriptor::GetAlias,
    .PutIntegers = _ActionDescriptor::PutIntegers,
    .GetIntegers = _ActionDescriptor::GetIntegers,
    .HasKeys = _ActionDescriptor::HasKeys,
    .PutZString = _ActionDescriptor::PutZString,
};
