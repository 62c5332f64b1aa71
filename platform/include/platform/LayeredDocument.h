#pragma once
// Pieces of the layered-document format that its readers share.

#include <cstddef>
#include <cstdint>

namespace plat {

inline constexpr uint16_t kDocumentResourceResolution = 0x03ED;
inline constexpr uint16_t kDocumentResourceICCProfile = 0x040F;
// The names of the extra channels, in order, as Pascal strings.
inline constexpr uint16_t kDocumentResourceChannelNames = 0x03EE;
// Where the metadata lives; written from the Exif, IPTC and XMP metadata.
inline constexpr uint16_t kDocumentResourceIPTC = 0x0404;
inline constexpr uint16_t kDocumentResourceExif = 0x0422;
inline constexpr uint16_t kDocumentResourceExif3 = 0x0423;
inline constexpr uint16_t kDocumentResourceXMP = 0x0424;

// Walks the image-resources section (`section`, `length` bytes) for the first block with `id`.
// A block that does not begin with the resource signature, or that runs past the section, ends
// the walk. True with the block's data when found.
bool FindDocumentResource(const uint8_t* section, size_t length, uint16_t id,
                          const uint8_t*& data, uint32_t& size);

} // namespace plat
