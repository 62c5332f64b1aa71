#pragma once
// Pieces of the layered-document format that its readers share.

#include <cstddef>
#include <cstdint>

namespace plat {

inline constexpr uint16_t kDocumentResourceResolution = 0x03ED;
inline constexpr uint16_t kDocumentResourceICCProfile = 0x040F;

// Walks the image-resources section (`section`, `length` bytes) for the first block with `id`.
// A block that does not begin with the resource signature, or that runs past the section, ends
// the walk. True with the block's data when found.
bool FindDocumentResource(const uint8_t* section, size_t length, uint16_t id,
                          const uint8_t*& data, uint32_t& size);

} // namespace plat
