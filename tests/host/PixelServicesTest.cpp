/*
 * Checks the host's colour conversion, pixel drawing and channel ports by the values that come
 * out. The colour tests pass a ColorServicesInfo through PSEmulator::ColorServices and also call
 * the two lattice functions directly. The drawing tests wrap a local array with MapOf, draw it
 * through Canvas::Display and read the result back with Canvas::At. The port tests load a small
 * RGB document in a fixture and reach its planes through the procedure table of the filter record,
 * so LoadPixels has to succeed before a port is used.
 */
#include <array>
#include <vector>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "host/ColorLattices.h"
#include "host/PSEmulator.h"
#include "pluginapi/PIResultCodes.h"

namespace {

using Components = std::array<int16_t, 4>;

// One call of the colour service: what goes into the record, the answer, and all four components
// afterwards, so that a row also pins what happens to the components a space does not use.
struct Conversion {
    int16_t selector, from, to;
    Components given;
    OSErr answer;
    Components expected;
};

constexpr int16_t kConvert = plugIncolorServicesConvertColor;
constexpr int16_t kRGB = plugIncolorServicesRGBSpace;
constexpr int16_t kGray = plugIncolorServicesGraySpace;
constexpr int16_t kCMYK = plugIncolorServicesCMYKSpace;
constexpr int16_t kLab = plugIncolorServicesLabSpace;

TEST(ColorServices, ConvertsBetweenTheOfferedSpaces)
{
    // Pure red gives grey 76, which is 255 times a red weight of about 0.30. A conversion clears
    // the components its target space lacks (the 9 and the 7s vanish), while RGB to RGB keeps even
    // the fourth. A refused request leaves all four as they were.
    const Conversion cases[] = {
        {kConvert, kRGB, kGray, {255, 255, 255, 9}, noErr, {255, 0, 0, 0}},
        {kConvert, kRGB, kGray, {0, 0, 0, 0}, noErr, {0, 0, 0, 0}},
        {kConvert, kRGB, kGray, {255, 0, 0, 0}, noErr, {76, 0, 0, 0}},
        {kConvert, kGray, kRGB, {100, 7, 7, 7}, noErr, {100, 100, 100, 0}},
        {kConvert, kCMYK, kRGB, {255, 255, 255, 255}, noErr, {255, 255, 255, 0}},
        {kConvert, kCMYK, kRGB, {0, 0, 0, 0}, noErr, {0, 0, 0, 0}},
        {kConvert, kRGB, kCMYK, {255, 255, 255, 0}, noErr, {255, 255, 255, 255}},
        {kConvert, kRGB, kCMYK, {0, 0, 0, 0}, noErr, {88, 121, 124, 0}},
        {kConvert, kRGB, kRGB, {1, 2, 3, 4}, noErr, {1, 2, 3, 4}},
        // Only the low bytes count.
        {kConvert, kRGB, kGray, {0x1FF, 0x2FF, 0x3FF, 0}, noErr, {255, 0, 0, 0}},
        {kConvert, kLab, kRGB, {1, 2, 3, 4}, errPlugInHostInsufficient, {1, 2, 3, 4}},
        {kConvert, kGray, kCMYK, {1, 2, 3, 4}, errPlugInHostInsufficient, {1, 2, 3, 4}},
        {plugIncolorServicesChooseColor, kRGB, kGray, {1, 2, 3, 4}, errPlugInHostInsufficient, {1, 2, 3, 4}},
        {7, kRGB, kGray, {1, 2, 3, 4}, errPlugInHostInsufficient, {1, 2, 3, 4}},
    };
    for (const Conversion& c : cases) {
        // The service writes its result over the components it is given, so each row works on a
        // fresh record and the table stays intact for the comparison.
        ColorServicesInfo info{c.selector, c.from, c.to, {c.given[0], c.given[1], c.given[2], c.given[3]}};
        EXPECT_EQ(c.answer, PSEmulator::ColorServices(&info)) << c.selector << " " << c.from << "->" << c.to;
        const Components result{info.colorComponents[0], info.colorComponents[1], info.colorComponents[2],
                                info.colorComponents[3]};
        EXPECT_EQ(c.expected, result) << c.selector << " " << c.from << "->" << c.to;
    }
    EXPECT_EQ(paramErr, PSEmulator::ColorServices(nullptr));
}

TEST(ColorServices, TheTellingNodesHoldTheHostsColours)
{
    // Node i of an axis stands for 51 * i, so these read single nodes (255 = no ink).
    EXPECT_EQ((std::array<uint8_t, 3>{255, 255, 255}), CMYK2Long(255, 255, 255, 255));
    EXPECT_EQ((std::array<uint8_t, 3>{0, 0, 0}), CMYK2Long(0, 0, 0, 0));
    // The three coloured inks alone, without black, give a dark tone that is not quite black.
    EXPECT_EQ((std::array<uint8_t, 3>{33, 24, 32}), CMYK2Long(0, 0, 0, 255));
    // Black is not the inverse of full ink: it takes full black ink (0) but only about 65, 53 and
    // 51 % of the others, as (255 - 88) / 255 is 0.65. Four zeros turned into RGB and back
    // therefore return as 88, 121, 124, 0.
    EXPECT_EQ((std::array<uint8_t, 4>{88, 121, 124, 0}), RGB2CMYK(0, 0, 0));
    EXPECT_EQ((std::array<uint8_t, 4>{255, 255, 255, 255}), RGB2CMYK(255, 255, 255));
    EXPECT_EQ((std::array<uint8_t, 4>{255, 23, 0, 255}), RGB2CMYK(255, 0, 0));
}

// The value 128 lies between the nodes at 102 and 153, so it has to be blended. Bytes run against
// the amount of ink, which is why the lighter grey has the larger black byte in the last check.
TEST(ColorServices, LatticesInterpolateBetweenNodes)
{
    // Halfway between two black nodes, no coloured ink.
    EXPECT_EQ((std::array<uint8_t, 3>{128, 128, 128}), CMYK2Long(255, 255, 255, 128));
    // Full ink in all four is the lattice's darkest corner.
    EXPECT_EQ((std::array<uint8_t, 3>{0, 0, 0}), CMYK2Long(0, 0, 0, 0));
    const auto white = RGB2CMYK(255, 255, 255);
    EXPECT_EQ((std::array<uint8_t, 4>{255, 255, 255, 255}), white);
    // Lighter greys take less black ink.
    EXPECT_LT(RGB2CMYK(100, 100, 100)[3], RGB2CMYK(200, 200, 200)[3]);
}

// A painter over a small black canvas, as displayPixels receives it.
struct Canvas {
    Canvas() : image(16, 16, QImage::Format_ARGB32), painter(&image) { image.fill(Qt::black); }
    // Painting is ended before the image is read and begun again afterwards, so that the next
    // Display finds an active painter. Setting the alpha bits makes the pixel comparable with
    // qRgb, which yields opaque colours. QImage takes x before y, hence the swapped arguments.
    QRgb At(int row, int column)
    {
        painter.end();
        const QRgb pixel = image.pixel(column, row) | 0xFF000000u;
        painter.begin(&image);
        return pixel;
    }
    // Draws with the map's rect placed at the given row and column; the context's rectangle covers
    // the whole canvas, so nothing drawn inside it should be cut off.
    OSErr Display(const PSPixelMap& map, const VRect& rect, int32_t row, int32_t column)
    {
        PIDisplayContext context{&painter, {0, 0, 16, 16}};
        return PSEmulator::DisplayPixels(&map, &rect, row, column, &context);
    }
    // Declared before the painter, which is constructed on it and has to be destroyed first.
    QImage image;
    QPainter painter;
};

// The map starts zeroed, so it has no masks or overlays until a test adds them. It only points at
// the pixels; the caller's array has to outlive the drawing.
PSPixelMap MapOf(int32_t mode, int32_t rowBytes, int32_t colBytes, void* pixels)
{
    PSPixelMap map{};
    map.imageMode = mode;
    map.rowBytes = rowBytes;
    map.colBytes = colBytes;
    map.baseAddr = pixels;
    return map;
}

TEST(DisplayPixels, DrawsEachDrawableModeAtTheDestination)
{
    // Two rows of two pixels: red and green, then blue and (10, 20, 30). Drawn at row 1, column 2,
    // the last pixel lands at row 2, column 3, and row 0 stays black.
    uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    // The samples are 0x4000 and 0x80FF; the screen value expected of each is its high byte, 0x40
    // and 0x80.
    uint8_t gray16[] = {0x00, 0x40, 0xFF, 0x80};  // little-endian samples
    uint8_t cmyk[] = {255, 255, 255, 255, 0, 0, 0, 0};
    Canvas canvas;
    const VRect twoByTwo{0, 0, 2, 2};
    const VRect oneByTwo{0, 0, 1, 2};

    ASSERT_EQ(noErr, canvas.Display(MapOf(plugInModeRGBColor, 6, 3, rgb), twoByTwo, 1, 2));
    EXPECT_EQ(qRgb(255, 0, 0), canvas.At(1, 2));
    EXPECT_EQ(qRgb(0, 255, 0), canvas.At(1, 3));
    EXPECT_EQ(qRgb(10, 20, 30), canvas.At(2, 3));
    EXPECT_EQ(qRgb(0, 0, 0), canvas.At(0, 2));

    // Each further mode is drawn on rows of its own, so no check can pass on pixels left by an
    // earlier drawing.
    ASSERT_EQ(noErr, canvas.Display(MapOf(plugInModeGray16, 4, 2, gray16), oneByTwo, 5, 0));
    EXPECT_EQ(qRgb(0x40, 0x40, 0x40), canvas.At(5, 0));
    EXPECT_EQ(qRgb(0x80, 0x80, 0x80), canvas.At(5, 1));

    ASSERT_EQ(noErr, canvas.Display(MapOf(plugInModeCMYKColor, 8, 4, cmyk), oneByTwo, 7, 0));
    EXPECT_EQ(qRgb(255, 255, 255), canvas.At(7, 0));
    EXPECT_EQ(qRgb(0, 0, 0), canvas.At(7, 1));
}

TEST(DisplayPixels, AMaskShowsTheCheckerboardAndOverlaysTint)
{
    uint8_t rgb[] = {0, 0, 255, 0, 0, 255};
    // Mask byte 255 shows the blue pixel, 0 hides it and lets the checkerboard through.
    uint8_t shown[] = {255, 0};
    uint8_t overlayBytes[] = {0, 255};
    PSPixelMask mask{nullptr, shown, 2, 1};
    PSPixelMap map = MapOf(plugInModeRGBColor, 6, 3, rgb);
    map.masks = &mask;
    Canvas canvas;
    ASSERT_EQ(noErr, canvas.Display(map, {0, 0, 1, 2}, 0, 0));
    EXPECT_EQ(qRgb(0, 0, 255), canvas.At(0, 0));
    EXPECT_EQ(qRgb(204, 204, 204), canvas.At(0, 1));  // the checkerboard's grey square

    // A red overlay at full opacity. Its bytes run the other way from the mask's: 0 is covered,
    // 255 is clear.
    PSPixelOverlay overlay{nullptr, overlayBytes, 2, 1, 255, 0, 0, 255};
    PSPixelMap tinted = MapOf(plugInModeRGBColor, 6, 3, rgb);
    tinted.pixelOverlays = &overlay;
    ASSERT_EQ(noErr, canvas.Display(tinted, {0, 0, 1, 2}, 3, 0));
    EXPECT_EQ(qRgb(255, 0, 0), canvas.At(3, 0));  // byte 0: the overlay's colour, opaque
    EXPECT_EQ(qRgb(0, 0, 255), canvas.At(3, 1));  // byte 255: transparent
}

TEST(DisplayPixels, RefusesOtherModesAndSkipsAMissingContext)
{
    uint8_t lab[] = {1, 2, 3};
    Canvas canvas;
    const VRect one{0, 0, 1, 1};
    // The refusal must come before anything is painted, which the black pixel confirms.
    EXPECT_EQ(-1, canvas.Display(MapOf(plugInModeLabColor, 3, 3, lab), one, 0, 0));
    EXPECT_EQ(qRgb(0, 0, 0), canvas.At(0, 0));

    const PSPixelMap map = MapOf(plugInModeRGBColor, 3, 3, lab);
    // Having nothing to draw on counts as success, whether the context lacks its painter or is
    // missing itself.
    PIDisplayContext noGraphics{nullptr, {}};
    EXPECT_EQ(noErr, PSEmulator::DisplayPixels(&map, &one, 0, 0, &noGraphics));
    EXPECT_EQ(noErr, PSEmulator::DisplayPixels(&map, &one, 0, 0, nullptr));
    // The context is null here too, yet the answer is an error: a missing map outweighs a missing
    // context.
    EXPECT_EQ(paramErr, PSEmulator::DisplayPixels(nullptr, &one, 0, 0, nullptr));
}

// The ports of a loaded document, through the filter record's procedures.
class ChannelPorts : public ::testing::Test {
protected:
    // Loads two rows of three interleaved RGB pixels whose bytes count up from 0, so plane p of
    // pixel n holds 3 * n + p and a wrong plane or stride shows in the values.
    void SetUp() override
    {
        ImageInfo info;
        info.mode = plugInModeRGBColor;
        info.planes = 3;
        info.bytesPerPixel = 3;
        info.rowBytes = 3 * 3;
        info.bounds = {0, 0, 2, 3};
        std::vector<uint8_t> pixels(18);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i);
        ASSERT_EQ(0, emulator.LoadPixels(info, pixels.data(), static_cast<int64_t>(pixels.size())));
        procs = emulator.GetFilterRecord().channelPortProcs;
        ASSERT_NE(nullptr, procs);
    }

    PIChannelPort ReadPort(int plane) { return emulator.documentInfo.targetCompositeChannels[plane].port; }
    PIChannelPort WritePort(int plane) { return emulator.documentInfo.targetCompositeChannels[plane].writePort; }

    // Members are initialised in order of declaration, so the settings have to stand before the
    // emulator that is constructed from them.
    TestHost testHost = [] {
        TestHost host;
        host.inMemoryDocuments = true;
        return host;
    }();
    PSEmulator emulator{nullptr, testHost};
    const ChannelPortProcs* procs = nullptr;
};

TEST_F(ChannelPorts, ReadAndWriteOnePlane)
{
    ASSERT_EQ(3, procs->numChannelPortProcs);
    uint8_t green[6] = {};
    // Strides are given in bits: 24 to the next row, 8 to the next column, offset 0, depth 8.
    PixelMemoryDesc memory{green, 3 * 8, 8, 0, 8};
    const VRect all{0, 0, 2, 3};
    VRect wrote;
    ASSERT_EQ(noErr, procs->readPixelsProc(ReadPort(1), nullptr, &all, &memory, &wrote));
    EXPECT_EQ(all, wrote);
    // Plane 1 of pixel n is 3 * n + 1, so the first row reads 1, 4, 7.
    EXPECT_EQ((std::array<uint8_t, 6>{1, 4, 7, 10, 13, 16}), std::to_array(green));

    uint8_t blue[6] = {90, 91, 92, 93, 94, 95};
    memory.data = blue;
    ASSERT_EQ(noErr, procs->writeBasePixelsProc(WritePort(2), &all, &memory));
    // A write port is not read directly: its matching read port is asked for, and reading through
    // that proves the write reached the document.
    PIChannelPort readBack = nullptr;
    ASSERT_EQ(noErr, procs->readPortForWritePortProc(&readBack, WritePort(2)));
    uint8_t read[6] = {};
    memory.data = read;
    ASSERT_EQ(noErr, procs->readPixelsProc(readBack, nullptr, &all, &memory, nullptr));
    EXPECT_EQ(std::to_array(blue), std::to_array(read));
}

TEST_F(ChannelPorts, RefuseWhatTheyCannotServe)
{
    uint8_t bytes[64] = {};
    const VRect all{0, 0, 2, 3};
    // A column step of 12 bits does not fall on whole bytes, and 16-bit samples do not fit the
    // 8-bit document.
    PixelMemoryDesc twelveBits{bytes, 3 * 12, 12, 0, 8};
    PixelMemoryDesc sixteen{bytes, 3 * 16, 16, 0, 16};
    EXPECT_EQ(paramErr, procs->readPixelsProc(ReadPort(0), nullptr, &all, &twelveBits, nullptr));
    EXPECT_EQ(paramErr, procs->readPixelsProc(ReadPort(0), nullptr, &all, &sixteen, nullptr));
    EXPECT_EQ(paramErr, procs->writeBasePixelsProc(WritePort(0), &all, &sixteen));

    // Only the current document's own ports are taken.
    PSEmulator::ChannelPort foreign{&emulator.documentImage, 0};
    PixelMemoryDesc memory{bytes, 3 * 8, 8, 0, 8};
    // The port has a valid image and plane, but it is not one of the emulator's own, so matching
    // contents are not enough.
    EXPECT_EQ(paramErr, procs->readPixelsProc(PSEmulator::ToPort(&foreign), nullptr, &all, &memory, nullptr));
    // The document's planes are 0 to 2, so even the emulator's own port is refused once it names
    // plane 3. The port stays altered, and the checks below do not depend on it.
    emulator.readPorts[0].plane = 3;
    EXPECT_EQ(paramErr, procs->readPixelsProc(ReadPort(0), nullptr, &all, &memory, nullptr));

    // Null arguments do nothing.
    EXPECT_EQ(noErr, procs->readPixelsProc(nullptr, nullptr, &all, &memory, nullptr));
    EXPECT_EQ(noErr, procs->writeBasePixelsProc(WritePort(0), nullptr, &memory));
    EXPECT_EQ(noErr, procs->writeBasePixelsProc(WritePort(0), &all, nullptr));
}

} // namespace
