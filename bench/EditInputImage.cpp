// Writes the 6000 x 4000 test image as the JPEG that bench/compare_peers.sh gives kv2-edit and the
// gegl program: the bundled sample's ICC profile, Exif, XMP and IPTC carried over, so that both
// programs read and write a photograph's usual extras.
//
// Usage: bench_edit_input SAMPLE.jpg OUT.jpg

#include <cstdio>
#include <string>

#include "TestImage.h"
#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_edit_input SAMPLE.jpg OUT.jpg\n");
        return 2;
    }
    std::string error;
    const auto sample = plat::ImageSource::CreateWithFile(argv[1], &error);
    if (!sample) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    plat::RasterImage image;
    image.width = kTestImageWidth;
    image.height = kTestImageHeight;
    image.depth = 8;
    image.colourMode = plat::kColourModeRGB;
    image.channels = 3;
    if (!image.Allocate(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (int y = 0; y < kTestImageHeight; ++y)
        TestImageRow(image.samples.data() + size_t(y) * image.RowBytes(), y, 3);
    image.iccProfile = sample->Raster().iccProfile;
    image.dpiX = image.dpiY = 300;

    const auto source = plat::ImageSource::CreateWithRaster(std::move(image), plat::kImageTypeJPEG);
    if (!plat::WriteImageFile(*source, argv[2], plat::kImageTypeJPEG, sample->CopyProperties(0), &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
