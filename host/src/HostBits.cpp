/*
 * Packs 16-bit values into 32-bit ones and handles masked flag bits, shifting unsigned values so
 * negative inputs keep their bit pattern.
 */
#include "host/HostBits.h"

int32_t Long2Fixed(int32_t value) { return int32_t(uint32_t(value) << 16); }

int32_t MakeLong(int16_t high, int16_t low)
{
    return int32_t((uint32_t(uint16_t(high)) << 16) | uint16_t(low));
}

bool GetFlagBit(uint8_t flags, uint8_t mask) { return (flags & mask) != 0; }

void SetFlagBit(uint8_t& flags, uint8_t mask, bool on)
{
    flags = uint8_t(flags & ~mask);
    if (on)
        flags = uint8_t(flags | mask);
}
