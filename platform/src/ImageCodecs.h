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
};

bool DecodeJpeg(const uint8_t* bytes, size_t size, DecodedImage& out, std::string& error);
bool EncodeJpeg(const RasterImage& image, std::vector<uint8_t>& out, std::string& error);

bool DecodePng(const uint8_t* bytes, size_t size, DecodedImage& out, std::string& error);
bool EncodePng(const RasterImage& image, std::vector<uint8_t>& out, std::string& error);

bool DecodeTiff(const uint8_t* bytes, size_t size, DecodedImage& out, std::string& error);
bool EncodeTiff(const RasterImage& image, std::vector<uint8_t>& out, std::string& error);

bool DecodeLayeredDocument(const uint8_t* bytes, size_t size, DecodedImage& out,
                           std::string& error);
// Writes PackBits rows when they are smaller than the raw planes, else raw planes.
bool EncodeLayeredDocument(const RasterImage& image, std::vector<uint8_t>& out,
                           std::string& error);

} // namespace plat
