#pragma once
// The codecs behind ImageSource and EncodeImage, one source file each. A decoder answers false,
// with the reason, for a corrupt or truncated image; an image it recognises but whose mode or
// depth it cannot decode is answered true with `unsupported` set.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ImageHeader.h"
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
    std::vector<std::string> channelNames; // of the extra channels, in order
};


// Header readers fill everything of ImageHeader but the type from a file positioned at its start,
// reading no pixel data; `size` is the file's length.
bool ReadJpegHeader(std::FILE* file, uint64_t size, ImageHeader& header, std::string& error);
bool ReadPngHeader(std::FILE* file, uint64_t size, ImageHeader& header, std::string& error);
bool ReadTiffHeader(std::FILE* file, uint64_t size, ImageHeader& header, std::string& error);
bool ReadLayeredDocumentHeader(std::FILE* file, uint64_t size, ImageHeader& header,
                               std::string& error);

using ImageDecoder = bool (*)(const uint8_t*, size_t, DecodedImage&, std::string&);
using ImageHeaderReader = bool (*)(std::FILE*, uint64_t, ImageHeader&, std::string&);

struct ImageFormat {
    const char* type;
    const uint8_t* signature;
    size_t signatureSize;
    ImageDecoder decode;
    ImageHeaderReader readHeader;
};

// The longest signature a format starts with.
inline constexpr size_t kMaxImageSignatureSize = 8;

// The format whose signature starts `bytes`; null for none read here.
const ImageFormat* ImageFormatOf(const uint8_t* bytes, size_t size);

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
// Writes PackBits rows when they are smaller than the raw planes, else raw planes; the channel
// names when there is one for each extra channel.
bool EncodeLayeredDocument(const RasterImage& image, const EncodeOptions& options, std::vector<uint8_t>& out,
                           std::string& error);
// Appends whole resource blocks to the image-resources section of an encoded layered document.
bool AppendDocumentResources(std::vector<uint8_t>& document, const std::vector<uint8_t>& blocks,
                             std::string& error);

} // namespace plat
