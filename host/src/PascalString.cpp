/*
 * Copies and joins length-prefixed strings of at most 255 characters, treating a null source as
 * empty and leaving a null destination alone.
 */
#include "host/PascalString.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kMaxLength = 255;

size_t LengthOf(const unsigned char* string) { return string ? string[0] : 0; }

} // namespace

void CopyString(const unsigned char* source, unsigned char* destination)
{
    if (!destination)
        return;
    const size_t length = LengthOf(source);
    // memmove allows source and destination to overlap.
    if (length > 0)
        std::memmove(destination + 1, source + 1, length);
    destination[0] = static_cast<unsigned char>(length);
}

void ConcatStrings(const unsigned char* a, const unsigned char* b, unsigned char* out)
{
    if (!out)
        return;
    // Joined aside first, so out may be the same string as a or b.
    unsigned char joined[kMaxLength + 1];
    const size_t first = LengthOf(a);
    // The second string gives way: 200 and 100 characters keep only 55 of the latter.
    const size_t second = std::min(LengthOf(b), kMaxLength - first);
    if (first > 0)
        std::memcpy(joined + 1, a + 1, first);
    if (second > 0)
        std::memcpy(joined + 1 + first, b + 1, second);
    joined[0] = static_cast<unsigned char>(first + second);
    std::memcpy(out, joined, first + second + 1);
}
