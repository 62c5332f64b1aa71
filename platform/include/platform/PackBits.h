#pragma once
// The PackBits run-length scheme of the layered-document format and of TIFF.

#include <cstddef>
#include <cstdint>

namespace plat {

// The most bytes PackBitsEncode can produce from `count` bytes.
constexpr size_t PackBitsBound(size_t count) { return count + (count + 127) / 128; }

// Encodes `count` bytes; answers the bytes written, or 0 when `capacity` is too small.
size_t PackBitsEncode(const uint8_t* source, size_t count, uint8_t* destination, size_t capacity);

// Decodes until `count` bytes are produced or the source ends; a run or literal is cut at both
// bounds. Answers the bytes produced; `consumed` (when given) receives the source bytes used.
size_t PackBitsDecode(const uint8_t* source, size_t sourceSize, uint8_t* destination, size_t count,
                      size_t* consumed = nullptr);

} // namespace plat
