// Makes the bundled sample photograph from a PNG: a JPEG that keeps the photograph's own colour
// profile (sRGB when it has none), at a whole number of pixels per inch, with its credit and
// licence in Exif, IPTC and XMP. samples/make_sample.sh runs it.
//   kvsample <photograph.png> <sample.jpg> <package and version> <the photograph's file in it>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ColorEngine.h"
#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"

namespace {

constexpr double kDefaultPixelsPerInch = 72;
constexpr char kCredit[] = "NASA";
constexpr char kLicence[] = "Public domain: no known copyright restrictions";
constexpr char kCaption[] = "Astronaut Eileen Collins";

plat::Plist Texts(std::initializer_list<std::pair<const char*, std::string>> entries)
{
    plat::Plist dictionary = plat::Plist::dictionary();
    for (const auto& [key, text] : entries)
        dictionary.set(key, plat::Plist::string(text));
    return dictionary;
}

// IPTC's source field holds at most 32 bytes: the package; XMP's names the file too.
plat::Plist SampleMetadata(const plat::RasterImage& image, const std::string& package,
                           const std::string& file)
{
    plat::Plist metadata = plat::Plist::dictionary();
    metadata.set(plat::kImagePropertyTIFFDictionary,
                 Texts({{"ImageDescription", kCaption}, {"Artist", kCredit}, {"Copyright", kLicence}}));
    plat::Plist exif = plat::Plist::dictionary();
    exif.set("ColorSpace", plat::Plist::integer(1)); // sRGB
    exif.set(plat::kImagePropertyExifPixelXDimension, plat::Plist::integer(image.width));
    exif.set(plat::kImagePropertyExifPixelYDimension, plat::Plist::integer(image.height));
    metadata.set(plat::kImagePropertyExifDictionary, exif);
    metadata.set(plat::kImagePropertyIPTCDictionary,
                 Texts({{"ObjectName", "Astronaut"}, {"Caption", kCaption}, {"Byline", kCredit},
                        {"Credit", kCredit}, {"Source", package}, {"Copyright", kLicence}}));
    metadata.set(plat::kImagePropertyXMPDictionary,
                 Texts({{"dc.title", kCaption}, {"dc.source", package + ": " + file}, {"dc.rights", kLicence},
                        {"xmpRights.Marked", "False"}}));
    return metadata;
}

// The stated density rounded to whole pixels per inch, the same both ways.
double WholePixelsPerInch(const plat::RasterImage& image)
{
    return image.dpiX > 0 ? std::round(image.dpiX) : kDefaultPixelsPerInch;
}

} // namespace

int main(int argc, char** argv)
{
    constexpr size_t kMaxIptcSourceBytes = 32;
    if (argc != 5 || std::strlen(argv[3]) > kMaxIptcSourceBytes) {
        std::fprintf(stderr, "usage: kvsample <photograph.png> <sample.jpg> <package and version, "
                             "at most 32 bytes> <file in the package>\n");
        return 2;
    }
    std::string error;
    const auto photograph = plat::ImageSource::CreateWithFile(argv[1], &error);
    if (!photograph || !photograph->UnsupportedReason().empty()) {
        std::fprintf(stderr, "kvsample: %s\n", photograph ? photograph->UnsupportedReason().c_str() : error.c_str());
        return 1;
    }
    plat::RasterImage image = photograph->Raster();
    if (image.iccProfile.empty()) {
        const std::string srgb = plat::ColorProfile::SRGB()->Bytes();
        image.iccProfile.assign(srgb.begin(), srgb.end());
    }
    image.dpiX = image.dpiY = WholePixelsPerInch(image);
    const plat::Plist metadata = SampleMetadata(image, argv[3], argv[4]);
    const auto sample = plat::ImageSource::CreateWithRaster(std::move(image), plat::kImageTypeJPEG);
    if (!plat::WriteImageFile(*sample, argv[2], plat::kImageTypeJPEG, metadata, &error)) {
        std::fprintf(stderr, "kvsample: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
