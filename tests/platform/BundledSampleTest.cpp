// The photograph the README's run command uses: what samples/README.md promises of it.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ImageHeader.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"

namespace {

// Joined by the compiler from adjacent literals, so KV_SAMPLES_DIR must be defined as a quoted
// string.
constexpr char kSample[] = KV_SAMPLES_DIR "/astronaut.jpg";

// Answers an empty string when the value is not a string, so an absent credit shows up as a failed
// comparison in the test.
std::string Text(const plat::Plist& properties, const char* dictionary, const char* key)
{
    const plat::Plist value = properties.get(dictionary).get(key);
    return value.type() == plat::PlistType::String ? value.stringValue() : std::string();
}

TEST(BundledSampleTest, IsAnSrgbJpegAtWholePixelsPerInchWithItsCreditAndLicence)
{
    plat::ImageHeader header;
    std::string error;
    ASSERT_TRUE(plat::ReadImageHeader(kSample, header, error)) << error;
    EXPECT_EQ(header.type, plat::kImageTypeJPEG);
    EXPECT_EQ(header.colourMode, plat::kColourModeRGB);
    EXPECT_EQ(header.depth, 8);

    const auto sample = plat::ImageSource::CreateWithFile(kSample, &error);
    ASSERT_TRUE(sample) << error;
    const plat::RasterImage& image = sample->Raster();
    EXPECT_EQ(image.dpiX, image.dpiY);
    EXPECT_GT(image.dpiX, 0);
    // Rounding must change nothing. A density of 28 pixels per centimetre, for instance, would be
    // 71.12 per inch and fail here.
    EXPECT_EQ(image.dpiX, std::round(image.dpiX));
    // An exact size, so a sample saved again with another profile or with none is noticed.
    EXPECT_EQ(image.iccProfile.size(), 3144u);

    const plat::Plist properties = sample->CopyProperties(0);
    EXPECT_EQ(Text(properties, plat::kImagePropertyIPTCDictionary, "Credit"), "NASA");
    EXPECT_NE(Text(properties, plat::kImagePropertyIPTCDictionary, "Copyright").find("Public domain"),
              std::string::npos);
    EXPECT_NE(Text(properties, plat::kImagePropertyTIFFDictionary, "Copyright").find("Public domain"),
              std::string::npos);
    EXPECT_NE(Text(properties, plat::kImagePropertyXMPDictionary, "dc.source").find("python3-skimage"),
              std::string::npos);
    // Only the type is checked: the entry must be present as an integer, whatever its value.
    EXPECT_EQ(properties.get(plat::kImagePropertyExifDictionary).get("ColorSpace").type(),
              plat::PlistType::Integer);
}

} // namespace
