#pragma once
// The codecs behind ImageSource and EncodeImage, one source file each. A decoder answers false,
// with the reason, for a corrupt or truncated image; an image it recognises but whose mode or
// depth it cannot decode is answered true with `unsupported` set.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/RasterImage.h"

namespace plat {

struct DecodedImage {
    RasterImage raster;
    size_t imageCount = 1;
    bool layered = false;
    std::string unsupported;
    // A damage the decoder read past (stray bytes between JPEG segments); empty when none.
    std::string warning;
    // What neither the raster nor the Exif, IPTC and XMP metadata hold, kept so that a rewrite in
    // the same format carries it over: a layered document's other image-resource blocks, a PNG's
    // text and colour chunks.
    std::vector<uint8_t> formatBlocks;
};

// What an encoder may be asked beyond the image; each codec reads its own.
struct EncodeOptions {
    int jpegQuality = 92; // the codec's 1..100
    bool tiffLZW = true;
};

bool DecodeJpeg(const uint8_t* bytes, size_t size, DecodedImage& out, std::string& error);
bool EncodeJpeg(const RasterImage& image, const EncodeOptions& options, std::vector<uint8_t>& out,
                std::string& error);

bool DecodePng(const uint8_t* bytes, size_t size, DecodedImage& out, std::string& error);
bool EncodePng(const RasterImage& image, std::vector<uint8_t>& out, std::string& error);

bool DecodeTiff(const uint8_t* bytes, size_t size, DecodedImage& out, std::string& error);
bool EncodeTiff(const RasterImage& image, const EncodeOptions& options, std::vector<uint8_t>& out,
                std::string& error);

bool DecodeLayeredDocument(const uint8_t* bytes, size_t size, DecodedImage& out,
                           std::string& error);
// Writes PackBits rows when they are smaller than the raw planes, else raw planes.
bool EncodeLayeredDocument(const RasterImage& image, std::vector<uint8_t>& out,
                           std::string& error);
// Appends whole resource blocks to the image-resources section of an encoded layered document.
bool AppendDocumentResources(std::vector<uint8_t>& document, const std::vector<uint8_t>& blocks,
                             std::string& error);

} // namespace plat
