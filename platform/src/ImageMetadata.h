#pragma once
// The Exif, IPTC and XMP metadata of image files, as property dictionaries (ImageProperties.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/PropertyList.h"

namespace plat {

// The metadata entries of a file's property dictionary; an empty dictionary when the file has
// none or its metadata cannot be read (the image itself is still usable then).
Plist ReadImageMetadata(const uint8_t* bytes, size_t size);

// Adds the blocks of a file of `type` that no other entry holds (DecodedImage::formatBlocks) to
// the opaque metadata of `properties`, so that a rewrite in that format carries them over.
void AddFormatBlocks(Plist& properties, const std::string& type,
                     const std::vector<uint8_t>& blocks);

// Writes the metadata that `properties` carry into `file`, an encoded image of `type`, with every
// dictionary entry that differs from the carried metadata applied. Nothing to carry leaves the
// file alone. False with the reason when the metadata cannot be written; `warning` says what of
// it the file could not hold (a JPEG holds 64 KiB of Exif).
bool EmbedImageMetadata(std::vector<uint8_t>& file, const std::string& type,
                        const Plist& properties, std::string& error, std::string& warning);

} // namespace plat
