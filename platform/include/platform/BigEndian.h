#pragma once
// Big-endian numbers in byte buffers, for the file formats and resources that fix that order.

#include <cstdint>
#include <vector>

namespace plat {

inline uint16_t ReadBigEndian16(const uint8_t* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

inline uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

inline void AppendBigEndian16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

inline void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    AppendBigEndian16(out, static_cast<uint16_t>(value >> 16));
    AppendBigEndian16(out, static_cast<uint16_t>(value));
}

} // namespace plat
