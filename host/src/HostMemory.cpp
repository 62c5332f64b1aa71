/*
 * Fills and compares raw bytes; a count of zero or less touches nothing and compares as equal.
 */
#include "host/HostMemory.h"

#include <cstring>

void ClearMemory(void* pointer, int64_t count) { SetMemory(pointer, 0, count); }

void SetMemory(void* pointer, int value, int64_t count)
{
    if (count > 0)
        std::memset(pointer, value & 0xFF, size_t(count));
}

int CompareMemory(const void* a, const void* b, int64_t count)
{
    // Bytes compare as signed, unlike memcmp: 0x80 against 0x7F gives -255.
    const auto* first = static_cast<const int8_t*>(a);
    const auto* second = static_cast<const int8_t*>(b);
    for (int64_t i = 0; i < count; ++i) {
        if (first[i] != second[i])
            return first[i] - second[i];
    }
    return 0;
}
