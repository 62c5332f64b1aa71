/*
 * Builds small layered documents byte by byte and checks what ImageSource makes of them.
 * DocumentParts starts as a complete gray document of 3 by 2 pixels; a test changes a few fields,
 * Build lays them out in file order and Open passes the bytes on. Build does not check the parts
 * against each other, so one path gives both good and damaged input.
 */
#include <gtest/gtest.h>

#include "platform/BigEndian.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "support/ImageFixtures.h"

namespace {

using plat::AppendBigEndian16;
using plat::AppendBigEndian32;

struct DocumentParts {
    uint16_t version = 1;
    uint16_t channels = 1;
    uint32_t height = 2;
    uint32_t width = 3;
    uint16_t depth = 8;
    uint16_t mode = plat::kColourModeGray;
    std::vector<uint8_t> colourData;
    std::vector<uint8_t> resources;
    std::vector<uint8_t> layers;
    uint16_t compression = 0;
    // Six bytes are 2 rows of 3 pixels with one 8-bit channel. A test that changes size, channels
    // or depth must change this too if the document is to stay complete.
    std::vector<uint8_t> data = std::vector<uint8_t>(6, 0x42);
};

// The length counts the payload alone, so an empty section is four zero bytes.
std::vector<uint8_t> Section(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out;
    AppendBigEndian32(out, uint32_t(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

std::vector<uint8_t> Build(const DocumentParts& parts)
{
    std::vector<uint8_t> out = {'8', 'B', 'P', 'S'};
    AppendBigEndian16(out, parts.version);
    out.insert(out.end(), 6, 0);
    AppendBigEndian16(out, parts.channels);
    AppendBigEndian32(out, parts.height);
    AppendBigEndian32(out, parts.width);
    AppendBigEndian16(out, parts.depth);
    AppendBigEndian16(out, parts.mode);
    // The sections carry no tags, so their order here is all that tells them apart.
    for (const auto* section : {&parts.colourData, &parts.resources, &parts.layers}) {
        const std::vector<uint8_t> bytes = Section(*section);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    AppendBigEndian16(out, parts.compression);
    out.insert(out.end(), parts.data.begin(), parts.data.end());
    return out;
}

// Tests pass the result of Build as a temporary and read Raster() after it is gone, so they rely
// on the source not needing these bytes once this returns.
std::unique_ptr<plat::ImageSource> Open(const std::vector<uint8_t>& bytes, std::string& error)
{
    return plat::ImageSource::CreateWithData(bytes.data(), bytes.size(), &error);
}

// Pads in two places to keep lengths even, and neither pad byte is counted in a stored length. The
// name is padded together with its length byte: "odd" takes 1 + 3 bytes and needs no pad, an empty
// name takes 1 + 1. One length byte limits names to 255 bytes.
std::vector<uint8_t> Resource(uint16_t id, const std::string& name, std::vector<uint8_t> data)
{
    std::vector<uint8_t> out = {'8', 'B', 'I', 'M'};
    AppendBigEndian16(out, id);
    out.push_back(uint8_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    if (name.size() % 2 == 0)
        out.push_back(0);
    AppendBigEndian32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        out.push_back(0);
    return out;
}

TEST(LayeredDocumentTest, RawAndPackBitsDataDecode)
{
    std::string error;
    auto raw = Open(Build({}), error);
    ASSERT_TRUE(raw) << error;
    EXPECT_EQ(raw->Raster().samples, std::vector<uint8_t>(6, 0x42));

    DocumentParts packed;
    packed.compression = 1;
    // Two 16-bit row sizes of 2 come first, then the rows. 0xFE is -2 and repeats the next byte 1
    // + 2 = 3 times, which fills one row.
    packed.data = {0, 2, 0, 2, 0xFE, 0x07, 0xFE, 0x09};
    auto decoded = Open(Build(packed), error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->Raster().samples, (std::vector<uint8_t>{7, 7, 7, 9, 9, 9}));
}

TEST(LayeredDocumentTest, LongUniformRowsMadeOfRunsOf128DecodeExactly)
{
    plat::RasterImage image = kvtest::PatternImage(plat::kColourModeGray, 8, 1, 1000, 3);
    std::fill(image.samples.begin(), image.samples.end(), 0x5A);
    const std::vector<uint8_t> bytes =
        kvtest::EncodeFixture(image, plat::kImageTypeLayeredDocument);
    std::string error;
    auto source = Open(bytes, error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->Raster().samples, image.samples);
}

TEST(LayeredDocumentTest, LengthsThatRunPastTheirBoundsFail)
{
    struct Damage {
        const char* what;
        void (*apply)(DocumentParts&);
    };
    // Each entry starts from the valid defaults. The short table has 3 bytes where two rows need
    // 4, and the row past the end claims 9 bytes with 1 left.
    const Damage damages[] = {
        {"raw data short", [](DocumentParts& p) { p.data.resize(5); }},
        {"packbits table short", [](DocumentParts& p) { p.compression = 1; p.data = {0, 2, 0}; }},
        {"packbits row past end",
         [](DocumentParts& p) { p.compression = 1; p.data = {0, 2, 0, 9, 0xFE, 1, 0xFE}; }},
        {"packbits row short", [](DocumentParts& p) { p.compression = 1; p.data = {0, 1, 0, 1, 0, 1}; }},
        {"unknown compression", [](DocumentParts& p) { p.compression = 2; }},
        {"large document version", [](DocumentParts& p) { p.version = 2; }},
        {"no channels", [](DocumentParts& p) { p.channels = 0; }},
        {"no width", [](DocumentParts& p) { p.width = 0; }},
        {"huge height", [](DocumentParts& p) { p.height = 0x7FFFFFFF; }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        DocumentParts parts;
        damage.apply(parts);
        std::string error;
        EXPECT_FALSE(Open(Build(parts), error));
        EXPECT_NE(error, "");
    }
    // Sections whose stated length runs past the end of the document.
    const std::vector<uint8_t> whole = Build({});
    // With empty sections the three length fields sit at bytes 26, 30 and 34. 0x7F in the top byte
    // claims about 2 GB in a document of 46 bytes.
    for (size_t lengthAt : {size_t(26), size_t(30), size_t(34)}) {
        std::vector<uint8_t> bytes = whole;
        bytes[lengthAt] = 0x7F;
        std::string error;
        EXPECT_FALSE(Open(bytes, error)) << lengthAt;
    }
}

TEST(LayeredDocumentTest, ResourcesGiveProfileAndResolutionAndBadBlocksAreIgnored)
{
    DocumentParts parts;
    // 300 is 0x012C in the first two bytes, and 150 is 0x0096 eight bytes later.
    const std::vector<uint8_t> resolution = {0x01, 0x2C, 0, 0, 0, 1, 0, 1, 0, 0x96, 0, 0, 0, 1, 0, 1};
    for (const auto& block : {Resource(0x0404, "odd", {1, 2, 3}), Resource(0x03ED, "", resolution),
                              Resource(0x040F, "icc", {9, 8, 7})})
        parts.resources.insert(parts.resources.end(), block.begin(), block.end());
    std::string error;
    auto source = Open(Build(parts), error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->Raster().iccProfile, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(source->Raster().dpiX, 300);
    EXPECT_EQ(source->Raster().dpiY, 150);

    parts.resources = Resource(0x040F, "", {1, 2});
    parts.resources[0] = 'X';
    source = Open(Build(parts), error);
    ASSERT_TRUE(source) << error;
    EXPECT_TRUE(source->Raster().iccProfile.empty());
    parts.resources = Resource(0x040F, "", {1, 2});
    // Build measures the cut section anew, so the document stays well formed and only the block is
    // wrong: it states two data bytes and has one.
    parts.resources.resize(parts.resources.size() - 1); // the block runs past its section
    source = Open(Build(parts), error);
    ASSERT_TRUE(source) << error;
    EXPECT_TRUE(source->Raster().iccProfile.empty());
}

TEST(LayeredDocumentTest, LayersAndUndecodableDepthsAreReported)
{
    DocumentParts layered;
    layered.layers = {0, 0, 0, 2, 0, 2};
    std::string error;
    auto source = Open(Build(layered), error);
    ASSERT_TRUE(source) << error;
    EXPECT_TRUE(source->IsLayered());

    // Opening must succeed here and leave the reason to UnsupportedReason. At depth 32 the pixels
    // would need 24 bytes and only 6 are present.
    for (uint16_t depth : {1, 32}) {
        DocumentParts parts;
        parts.depth = depth;
        source = Open(Build(parts), error);
        ASSERT_TRUE(source) << error;
        EXPECT_NE(source->UnsupportedReason(), "") << depth;
    }
    DocumentParts lab;
    lab.mode = plat::kColourModeLab;
    lab.channels = 3;
    // 3 channels of 2 rows of 3 bytes.
    lab.data.assign(18, 1);
    source = Open(Build(lab), error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->Raster().colourMode, plat::kColourModeLab);
}

} // namespace
