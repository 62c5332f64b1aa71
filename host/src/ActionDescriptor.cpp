/*
 * Builds the items of an action descriptor, compares them and finds them in a list. Integers,
 * codes and booleans go into an item's 64-bit word; floats, text, bytes, references and nested
 * lists go into members of their own, and the item's type says which of them counts. Comparing two
 * items goes down through their nested lists.
 */
#include "host/ActionDescriptor.h"

#include <algorithm>
#include <utility>

namespace {

_Descriptor MakeItem(DescriptorKeyID key, DescriptorTypeID type, uint64_t value = 0)
{
    _Descriptor item;
    item.key = key;
    item.type = type;
    item.value = value;
    return item;
}

// Both items must have the same type already: only the type of a picks the field to compare, and
// ItemsEqual checks that before it calls here.
bool SameContents(const _Descriptor& a, const _Descriptor& b)
{
    switch (a.type) {
    case typeInteger:
    case typeType:
    case typeGlobalClass:
        return a.LowCode() == b.LowCode();
    case typeBoolean:
        // The bytes are compared as stored, not as truth values, so 1 and 2 differ.
        return static_cast<uint8_t>(a.value) == static_cast<uint8_t>(b.value);
    case typeEnumerated:
        return a.value == b.value;
    case typeUnitFloat:
        return a.LowCode() == b.LowCode() && a.number == b.number;
    case typeFloat:
        return a.number == b.number;
    case typeChar:
        return a.text == b.text;
    case typeActionReference:
        return a.reference == b.reference;
    case typeObject:
    case typeGlobalObject:
    case typeValueList:
        return ItemListsEqual(a.object, b.object);
    case typeAlias:
        return a.data == b.data;
    default:
        // 64-bit integers and raw data are never taken as equal, nor is anything unknown.
        return false;
    }
}

} // namespace

_Descriptor MakeIntegerItem(DescriptorKeyID key, int32_t value)
{
    // The cast to 32 bits keeps the upper half of the word zero: -1 is kept as 0x00000000FFFFFFFF,
    // and its low code reads back as -1.
    return MakeItem(key, typeInteger, static_cast<uint32_t>(value));
}

_Descriptor MakeInteger64Item(DescriptorKeyID key, int64_t value)
{
    return MakeItem(key, typeInteger64, static_cast<uint64_t>(value));
}

_Descriptor MakeFloatItem(DescriptorKeyID key, double value)
{
    _Descriptor item = MakeItem(key, typeFloat);
    item.number = value;
    return item;
}

_Descriptor MakeUnitFloatItem(DescriptorKeyID key, DescriptorUnitID unit, double value)
{
    _Descriptor item = MakeItem(key, typeUnitFloat, unit);
    item.number = value;
    return item;
}

_Descriptor MakeBooleanItem(DescriptorKeyID key, PIBoolean value)
{
    return MakeItem(key, typeBoolean, value);
}

_Descriptor MakeStringItem(DescriptorKeyID key, std::string text)
{
    _Descriptor item = MakeItem(key, typeChar);
    item.text = std::move(text);
    return item;
}

_Descriptor MakeEnumeratedItem(DescriptorKeyID key, DescriptorEnumTypeID type, DescriptorEnumID value)
{
    // The enumeration's type becomes the low code and its value the high code, as GetEnumerated
    // reads them.
    return MakeItem(key, typeEnumerated, _Descriptor::PackCodes(type, value));
}

_Descriptor MakeClassItem(DescriptorKeyID key, DescriptorTypeID type, DescriptorClassID classID)
{
    return MakeItem(key, type, classID);
}

_Descriptor MakeObjectItem(DescriptorKeyID key, DescriptorTypeID type, DescriptorClassID classID,
                           ActionItemList items)
{
    _Descriptor item = MakeItem(key, type, classID);
    item.object = std::move(items);
    return item;
}

_Descriptor MakeReferenceItem(DescriptorKeyID key, const PIActionReferenceRecord& reference)
{
    _Descriptor item = MakeItem(key, typeActionReference);
    item.reference = reference;
    return item;
}

_Descriptor MakeDataItem(DescriptorKeyID key, std::vector<uint8_t> bytes)
{
    _Descriptor item = MakeItem(key, typeRawData);
    item.data = std::move(bytes);
    return item;
}

_Descriptor MakeListItem(DescriptorKeyID key, ActionItemList values)
{
    _Descriptor item = MakeItem(key, typeValueList);
    item.object = std::move(values);
    return item;
}

_Descriptor MakeAliasItem(DescriptorKeyID key, std::vector<uint8_t> bytes)
{
    _Descriptor item = MakeItem(key, typeAlias);
    item.data = std::move(bytes);
    return item;
}

bool ItemsEqual(const _Descriptor& a, const _Descriptor& b)
{
    return a.key == b.key && a.type == b.type && SameContents(a, b);
}

// Order and length count: the same items in another order make a different list, and two empty
// lists are equal.
bool ItemListsEqual(const ActionItemList& a, const ActionItemList& b)
{
    return std::ranges::equal(a, b, ItemsEqual);
}

// The first item with the key, whatever its type. The pointer leads into the list, so it must not
// outlive a change to it.
const _Descriptor* FindItem(const ActionItemList& items, DescriptorKeyID key)
{
    auto found = std::ranges::find(items, key, &_Descriptor::key);
    return found == items.end() ? nullptr : &*found;
}

// Passes over items of the same key but another type: with an integer and then a string under one
// key, asking for the string gives the second item.
const _Descriptor* FindItem(const ActionItemList& items, DescriptorKeyID key, DescriptorTypeID type)
{
    auto found = std::ranges::find_if(
        items, [&](const _Descriptor& item) { return item.key == key && item.type == type; });
    return found == items.end() ? nullptr : &*found;
}
