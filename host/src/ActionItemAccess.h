#pragma once
// What the descriptor and list suites do alike: append a new item, and read a found item (null
// when it is missing or of another type) into the plug-in's variables. Each runs behind the
// suites' exception barrier.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ActionGuard.h"
#include "host/ActionDescriptor.h"

// Appends the item that `make` builds; the arguments are copied before the list changes.
template <typename Record, typename Make>
OSErr AppendItem(Record* record, Make make)
{
    return ActionGuard([&]() -> OSErr {
        if (!record)
            return kActionFailed;
        record->items.push_back(make());
        return noErr;
    });
}

// Writes `convert` of the item that `find` answers into *out.
template <typename Find, typename T, typename Convert>
OSErr ReadItem(Find find, T* out, Convert convert)
{
    return ActionGuard([&]() -> OSErr {
        const _Descriptor* item = find();
        if (!item || !out)
            return kActionFailed;
        *out = convert(*item);
        return noErr;
    });
}

// At most size - 1 characters and a NUL. A buffer of size 0 has no room even for the NUL: nothing
// is written and the answer is 1.
template <typename Find>
OSErr ReadItemString(Find find, char* buffer, uint32_t size)
{
    return ActionGuard([&]() -> OSErr {
        const _Descriptor* item = find();
        if (!item || !buffer || size == 0)
            return kActionFailed;
        const size_t length = std::min<size_t>(item->text.size(), size - 1);
        std::memcpy(buffer, item->text.data(), length);
        buffer[length] = '\0';
        return noErr;
    });
}

// A new descriptor of the object item's values, which the plug-in frees, and its class.
template <typename Find>
OSErr ReadItemObject(Find find, DescriptorClassID* classID, PIActionDescriptor* value)
{
    return ActionGuard([&]() -> OSErr {
        const _Descriptor* item = find();
        if (!item || !classID || !value)
            return kActionFailed;
        *value = new PIActionDescriptorRecord{item->object};
        *classID = item->LowCode();
        return noErr;
    });
}
