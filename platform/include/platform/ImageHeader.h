#pragma once
// What an image file is, read from its headers alone: no pixel is decoded, so that a batch can
// refuse files it could not process before the work starts, and cheaply.

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

struct ImageHeader {
    std::string type;      // a type identifier of ImageProperties.h
    uint32_t width = 0;    // of image 0
    uint32_t height = 0;
    // Colour mode (kColourMode...), bits per sample and channels of image 0 as ImageSource would
    // decode it (a palette PNG as 8-bit RGB); as the file states them where no decoder here reads
    // them (a 32-bit TIFF, a duotone document), the mode 0 when it has no number here.
    int colourMode = 0;
    int depth = 0;
    int channels = 0;      // colour channels, then extra (alpha) channels
    size_t pages = 1;      // images in a multi-page file
    bool layered = false;  // a layered document with layers
};

// The headers of the file at `path`. False with the reason in words when the file is missing,
// unreadable or no regular file, is no image format read here, or its headers are corrupt or cut
// short. Sizes, modes and depths are answered as they are: judging them is the caller's.
bool ReadImageHeader(const std::string& path, ImageHeader& header, std::string& error);

} // namespace plat
