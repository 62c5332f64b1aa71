#pragma once
// The chunks of a PNG file that a rewrite carries over as they stand: its texts and its colour
// description. The profile travels with the raster, Exif and XMP with the metadata.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The whole chunks (length, type, data, CRC) to keep, one after the other; empty for a file that
// holds none or is not a well-formed PNG.
std::vector<uint8_t> KeptPngChunks(const uint8_t* bytes, size_t size);

// False when a chunk before the end chunk claims more bytes than the file holds: the reader
// would take a buffer of the claimed length before finding the file cut short. True for a file
// without the signature, which the reader refuses in words.
bool PngChunksFitFile(const uint8_t* bytes, size_t size);

// The bytes of the image-data chunks, which hold the compressed rows.
uint64_t PngImageDataBytes(const uint8_t* bytes, size_t size);

// A whole chunk (length, type, data, CRC) of `type`, four letters, holding `data`.
std::vector<uint8_t> PngChunk(std::string_view type, const std::vector<uint8_t>& data);

// Puts whole chunks just before the first image-data chunk of an encoded PNG.
bool InsertPngChunks(std::vector<uint8_t>& png, const std::vector<uint8_t>& chunks,
                     std::string& error);

} // namespace plat
