#pragma once
// Byte-range helpers of the host. A count of 0 or less touches nothing.

#include <cstdint>

void ClearMemory(void* pointer, int64_t count);

// Fills with the value's low byte.
void SetMemory(void* pointer, int value, int64_t count);

// 0 when the bytes are equal, else a's byte minus b's byte at the first difference, both taken
// as signed.
int CompareMemory(const void* a, const void* b, int64_t count);
