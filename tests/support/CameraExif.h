#pragma once
// A photo's Exif as cameras write it, with an embedded thumbnail and a rotation, and what a file
// carries of it afterwards, read with the metadata library directly.

#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/ImageFixtures.h"

namespace kvtest {

// An encoded image file with the Exif and XMP given, written by the metadata library itself.
inline std::vector<uint8_t> WithMetadata(const std::vector<uint8_t>& file, const Exiv2::ExifData& exif,
                                         const Exiv2::XmpData& xmp = {})
{
    auto image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
    image->setExifData(exif);
    image->setXmpData(xmp);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf written = io.read(long(io.size()));
    return std::vector<uint8_t>(written.pData_, written.pData_ + written.size_);
}

// A JPEG of the pattern with orientation 6, a camera's make and model, and a small JPEG of another
// pattern as its Exif thumbnail.
inline std::vector<uint8_t> CameraJpeg()
{
    const std::vector<uint8_t> thumbnail = EncodeFixture(PatternImage(plat::kColourModeRGB, 8, 3, 16, 12),
                                                         plat::kImageTypeJPEG);
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Image.Make"] = "Example Optics";
    exif["Exif.Image.Model"] = "EX-1";
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    Exiv2::ExifThumb(exif).setJpegThumbnail(thumbnail.data(), long(thumbnail.size()));
    return WithMetadata(EncodeFixture(PatternImage(plat::kColourModeRGB, 8, 3, 64, 48), plat::kImageTypeJPEG), exif);
}

struct ExifContent {
    std::vector<uint8_t> thumbnail;              // empty when there is none
    std::map<std::string, std::string> entries; // by key, the thumbnail's own entries left out
};

inline ExifContent ReadExif(const std::string& path)
{
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    ExifContent content;
    const Exiv2::DataBuf thumbnail = Exiv2::ExifThumbC(image->exifData()).copy();
    content.thumbnail.assign(thumbnail.pData_, thumbnail.pData_ + thumbnail.size_);
    for (const auto& datum : image->exifData())
        if (datum.groupName() != "Thumbnail")
            content.entries[datum.key()] = datum.toString();
    return content;
}

} // namespace kvtest
