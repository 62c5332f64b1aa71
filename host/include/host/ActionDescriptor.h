#pragma once
// The host's action descriptors: lists of keyed, typed items kept in insertion order. A descriptor
// handed to a plug-in is the list record itself; every item owns deep copies of what it holds, so
// copying an item (or a whole list) copies its string, bytes, reference and nested object.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "pluginapi/PIActions.h"
#include "pluginapi/PIDescriptorCodes.h"

// One element of a reference chain. `value` holds the index, identifier, offset (as its bits),
// property key or enumeration value; `enumType` the enumeration type; `name` the name.
struct ActionReferenceElement {
    DescriptorClassID desiredClass = 0;
    DescriptorFormID form = 0;
    uint32_t value = 0;
    DescriptorEnumTypeID enumType = 0;
    std::string name;
    friend bool operator==(const ActionReferenceElement&, const ActionReferenceElement&) = default;
};

// A reference: the target of a query or an event. Zeroed when made. The emulated host's suites
// keep a single element in the first three fields (its enumerations: type in `form`, value in
// `value`). A reference of several elements keeps them in `elements`, in the order put: the first
// names the object, each next one its container.
struct PIActionReferenceRecord {
    DescriptorClassID desiredClass = 0;
    DescriptorFormID form = 0;
    uint32_t value = 0;
    std::vector<ActionReferenceElement> elements;
    friend bool operator==(const PIActionReferenceRecord&, const PIActionReferenceRecord&) = default;
};

struct _Descriptor;
using ActionItemList = std::list<_Descriptor>;

// One item. `value` is the item's value word: the 32-bit integer ('long'), the 64-bit integer
// ('comp'), the unit ('UntF'), the byte ('bool'), the class ('type', 'GlbC', 'Objc', 'GlbO') or
// the enumeration type in the low and its value in the high 32 bits ('enum'). `number` is the
// double of 'sing' and 'UntF'. The owned parts hold the string ('TEXT'), the bytes ('tdta'), the
// reference ('#Act'), the object's items ('Objc', 'GlbO'), the values of a list ('VlLs', keys 0)
// and the bytes of an alias ('alis', in `data`). A Unicode string is a 'TEXT' item of its UTF-8.
struct _Descriptor {
    DescriptorKeyID key = 0;
    DescriptorTypeID type = 0;
    uint64_t value = 0;
    double number = 0;
    std::string text;
    std::vector<uint8_t> data;
    PIActionReferenceRecord reference;
    ActionItemList object;

    uint32_t LowCode() const { return static_cast<uint32_t>(value); }
    uint32_t HighCode() const { return static_cast<uint32_t>(value >> 32); }
    static uint64_t PackCodes(uint32_t low, uint32_t high) { return uint64_t{high} << 32 | low; }
};

struct PIActionDescriptorRecord {
    ActionItemList items;
};

// A list: values without keys (key 0), in the order put.
struct PIActionListRecord {
    ActionItemList items;
};

// New items, as the descriptor suite's Put procedures append them.
_Descriptor MakeIntegerItem(DescriptorKeyID key, int32_t value);
_Descriptor MakeInteger64Item(DescriptorKeyID key, int64_t value);
_Descriptor MakeFloatItem(DescriptorKeyID key, double value);
_Descriptor MakeUnitFloatItem(DescriptorKeyID key, DescriptorUnitID unit, double value);
_Descriptor MakeBooleanItem(DescriptorKeyID key, PIBoolean value);
_Descriptor MakeStringItem(DescriptorKeyID key, std::string text);
_Descriptor MakeEnumeratedItem(DescriptorKeyID key, DescriptorEnumTypeID type, DescriptorEnumID value);
// 'type' or 'GlbC'.
_Descriptor MakeClassItem(DescriptorKeyID key, DescriptorTypeID type, DescriptorClassID classID);
// 'Objc' or 'GlbO'.
_Descriptor MakeObjectItem(DescriptorKeyID key, DescriptorTypeID type, DescriptorClassID classID,
                           ActionItemList items);
_Descriptor MakeReferenceItem(DescriptorKeyID key, const PIActionReferenceRecord& reference);
_Descriptor MakeDataItem(DescriptorKeyID key, std::vector<uint8_t> bytes);
_Descriptor MakeListItem(DescriptorKeyID key, ActionItemList values);
_Descriptor MakeAliasItem(DescriptorKeyID key, std::vector<uint8_t> bytes);

// Items are equal when key and type match and then what the type holds: the 32-bit value of
// 'long', 'type' and 'GlbC'; the byte of 'bool'; both codes of 'enum'; unit and double of 'UntF';
// the double of 'sing' (a NaN never equals); the bytes of 'TEXT'; the three codes of '#Act'; the
// object items, pairwise, of 'Objc' and 'GlbO' (the class is not compared); the values of 'VlLs';
// the bytes of 'alis'. 'comp' and 'tdta'
// items, and items of any other type, never compare equal.
bool ItemsEqual(const _Descriptor& a, const _Descriptor& b);
bool ItemListsEqual(const ActionItemList& a, const ActionItemList& b);

// The first item with the key (and, in the second form, the type); null when there is none.
const _Descriptor* FindItem(const ActionItemList& items, DescriptorKeyID key);
const _Descriptor* FindItem(const ActionItemList& items, DescriptorKeyID key, DescriptorTypeID type);
