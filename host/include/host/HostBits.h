#pragma once
// Fixed-point, word and flag-bit helpers of the host.

#include <cstdint>

// value × 65536 as a 16.16 fixed-point number (the low 32 bits of it).
int32_t Long2Fixed(int32_t value);

// `high` in the upper 16 bits, `low` in the lower 16.
int32_t MakeLong(int16_t high, int16_t low);

// True when any bit of the mask is set.
bool GetFlagBit(uint8_t flags, uint8_t mask);

// Clears the mask's bits, then sets them when `on`.
void SetFlagBit(uint8_t& flags, uint8_t mask, bool on);
