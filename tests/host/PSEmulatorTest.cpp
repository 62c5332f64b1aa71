// The emulated host on in-memory documents: the filter record it builds, the state advance, and
// the crop and image-size events it carries out itself.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EmulatorTestHelpers.h"
#include "host/ActionDescriptor.h"
#include "host/HostErrors.h"
#include "host/PSEmulator.h"
#include "platform/Handle.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"

namespace {

// The fixture's emulator needs inMemoryDocuments because LoadPixels otherwise answers
// kHostErrNoImage, and keepEventLog because one test reads the log back. Strict mode stays off
// here, so an event nobody answers returns 0 instead of an error.
constexpr TestHost kInMemory{.inMemoryDocuments = true, .keepEventLog = true};

// The documents' resolution, in pixels per inch.
constexpr float kResolution = 300;

// 8-bit samples that tell their position: row * 16 + column * 4 + plane.
uint8_t PatternAt(int r, int c, int p)
{
    // The largest sample of the 6 by 8 RGB document is 5 * 16 + 7 * 4 + 2 = 110, so the cast to 8
    // bits loses nothing. A much taller or wider document would wrap.
    return static_cast<uint8_t>(r * 16 + c * 4 + p);
}

// Rows are placed by info.rowBytes, and a plane is one byte, so this serves 8-bit documents whose
// bounds start at 0, 0. For 6 rows of 8 RGB pixels it gives 6 * 24 = 144 bytes.
std::vector<uint8_t> PositionPattern(const ImageInfo& info)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(info.rowBytes * info.bounds.bottom));
    for (int r = 0; r < info.bounds.bottom; ++r)
        for (int c = 0; c < info.bounds.right; ++c)
            for (int p = 0; p < info.planes; ++p)
                pixels[r * info.rowBytes + c * info.planes + p] = PatternAt(r, c, p);
    return pixels;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own emulator and no
// document. AdvanceState is static and works on the latest emulator constructed, which is this one
// as long as a test creates no other.
class EmulatorTest : public ::testing::Test {
protected:
    // An 8-bit RGB document of 6 rows and 8 columns.
    void LoadRGB(int16_t height = 6, int16_t width = 8)
    {
        info = MakeInfo(plugInModeRGBColor, 3, 1, height, width, kResolution);
        const auto pixels = PositionPattern(info);
        // A failed ASSERT leaves only this helper and the calling test goes on, so a load failure
        // shows up here first and then in the checks that follow.
        ASSERT_EQ(emulator.LoadPixels(info, pixels.data(), static_cast<int64_t>(pixels.size())), 0);
    }

    // Positions come from emulator.imageInfo, not from the fixture's info, because a crop or a
    // resize changes the row length. Adding p as a byte offset holds for 8-bit samples only. The
    // whole document is fetched anew on each call, so the value reflects what has been committed
    // so far.
    uint8_t DocumentSample(int r, int c, int p)
    {
        const auto pixels = emulator.DocumentPixels();
        return pixels[static_cast<size_t>(r * emulator.imageInfo.rowBytes + c * emulator.imageInfo.bytesPerPixel + p)];
    }

    FilterRecord& Record() { return emulator.filterRecord; }

    // Asks for planes 0 to 2, both ends included, in and out, which gives interleaved RGB. Nothing
    // is delivered until AdvanceState runs. Rate and padding keep their current values, so a test
    // sets those separately.
    void Request(const PIRect16& in, const PIRect16& out)
    {
        Record().inRect = in;
        Record().outRect = out;
        Record().inLoPlane = Record().outLoPlane = 0;
        Record().inHiPlane = Record().outHiPlane = 2;
    }

    PSEmulator emulator{nullptr, kInMemory};
    // Describes the document as loaded. Events that resize the document do not update it.
    ImageInfo info;
};

TEST_F(EmulatorTest, BuildsTheFilterRecordOfAnRGBDocument)
{
    LoadRGB();
    const FilterRecord& r = Record();
    EXPECT_EQ(r.hostSig, PIFourCC("lmWk"));
    EXPECT_EQ(r.imageSize, (PIPoint16{6, 8}));
    EXPECT_EQ(r.wholeSize, (PIPoint16{6, 8}));
    EXPECT_EQ(r.filterRect, (PIRect16{0, 0, 6, 8}));
    EXPECT_EQ(r.planes, 3);
    EXPECT_EQ(r.depth, 8);
    EXPECT_EQ(r.imageMode, plugInModeRGBColor);
    // Resolutions in the record are 16.16 fixed point, so 300 pixels per inch is stored as 300 *
    // 65536.
    EXPECT_EQ(r.imageHRes, 300 * 0x10000);
    EXPECT_EQ(r.filterCase, filterCaseFlatImageNoSelection);
    EXPECT_EQ(r.inputPadding, -3);
    EXPECT_EQ(r.outputPadding, -3);
    EXPECT_EQ(r.inputRate, 0x10000);
    EXPECT_EQ(r.inHiPlane, 2);
    EXPECT_EQ(r.maxSpace, 0x40000000);
    EXPECT_EQ(r.inLayerPlanes, 3);
    EXPECT_EQ(r.inTileHeight, 0);
    EXPECT_EQ(std::vector<uint8_t>(r.backColor, r.backColor + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(r.foreColor, r.foreColor + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(r.background.red, 65535);
    EXPECT_NE(r.advanceState, nullptr);
    EXPECT_NE(r.sSPBasic, nullptr);
    EXPECT_EQ(r.propertyProcs, nullptr);

    // The record must point at the emulator's own documentInfo rather than at a copy, which is why
    // the addresses are compared. ASSERT is used because the next lines follow the pointer.
    ASSERT_EQ(r.documentInfo, &emulator.documentInfo);
    EXPECT_EQ(r.documentInfo->bounds, (VRect{0, 0, 6, 8}));
    // The composite channels form a linked list in red, green, blue order, with a null next after
    // blue. Checking that end catches an extra channel as well as a missing one.
    const ReadChannelDesc* channel = r.documentInfo->targetCompositeChannels;
    for (int16_t type : {ctRed, ctGreen, ctBlue}) {
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->channelType, type);
        EXPECT_EQ(channel->bounds, (VRect{0, 0, 6, 8}));
        channel = channel->next;
    }
    EXPECT_EQ(channel, nullptr);
}

// Height and width differ on purpose: with a square document, swapped coordinates would go
// unnoticed.
TEST_F(EmulatorTest, BigDocumentSizesAreHeightThenWidth)
{
    LoadRGB(6, 8);
    EXPECT_EQ(Record().bigDocumentData->imageSize32, (VPoint{6, 8}));
    EXPECT_EQ(Record().bigDocumentData->wholeSize32, (VPoint{6, 8}));
}

// One emulator loads three documents in turn, so this also shows that a later load replaces the
// depth, colours and resolution an earlier one left in the record.
TEST_F(EmulatorTest, ColoursDepthAndResolutionFollowTheDocument)
{
    struct Case {
        int16_t mode, planes;
        int bytesPerSample;
        int16_t unit;
        int32_t depth;
        std::vector<uint8_t> back;
        // The expected resolution depends on the unit. Unit 1 takes 300 as it is; unit 2
        // multiplies by 2.54, so 300 becomes 762 and is stored as 762 * 65536 = 49938432, the 0.5
        // rounding the floating-point product to the nearest integer. With unit 0 the document's
        // 300 is not used and 72 is expected.
        Fixed resolution;
    };
    const Case cases[] = {
        {plugInModeGrayScale, 1, 1, 1, 8, {255, 0, 0, 0}, 300 * 0x10000},
        {plugInModeRGB48, 3, 2, 2, 16, {255, 255, 255, 255}, static_cast<Fixed>(300 * 2.54 * 65536 + 0.5)},
        {plugInModeRGB96, 3, 4, 0, 32, {255, 255, 255, 255}, 72 * 0x10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ImageInfo document = MakeInfo(c.mode, c.planes, c.bytesPerSample, 2, 2, kResolution);
        document.resolutionUnit = c.unit;
        // The samples stay zero, since only the values derived from the image header are checked.
        std::vector<uint8_t> pixels(static_cast<size_t>(document.rowBytes * 2));
        ASSERT_EQ(emulator.LoadPixels(document, pixels.data(), static_cast<int64_t>(pixels.size())), 0);
        EXPECT_EQ(Record().depth, c.depth);
        EXPECT_EQ(std::vector<uint8_t>(Record().backColor, Record().backColor + 4), c.back);
        EXPECT_EQ(Record().imageVRes, c.resolution);
    }
}

// Lab mode, padded rows and a wrong byte count are each refused with an error code. A 2 by 2 RGB
// document has rows of 6 bytes and needs exactly 12.
TEST_F(EmulatorTest, LoadRefusesWhatTheHostDoesNotTake)
{
    const ImageInfo lab = MakeInfo(plugInModeLabColor, 3, 1, 2, 2, kResolution);
    std::vector<uint8_t> pixels(12);
    EXPECT_EQ(emulator.LoadPixels(lab, pixels.data(), 12), kHostErrImageMode);

    ImageInfo padded = MakeInfo(plugInModeRGBColor, 3, 1, 2, 2, kResolution);
    // Rows become 8 bytes, and the size passed is 2 * 8 = 16. Size and row length therefore agree,
    // and the refusal comes from the padding itself.
    padded.rowBytes += 2;
    EXPECT_EQ(emulator.LoadPixels(padded, pixels.data(), 16), kHostErrImageLoad);
    const ImageInfo rgb = MakeInfo(plugInModeRGBColor, 3, 1, 2, 2, kResolution);
    EXPECT_EQ(emulator.LoadPixels(rgb, pixels.data(), 11), kHostErrImageLoad);

    // Built without inMemoryDocuments, this emulator refuses even the well-formed RGB document.
    PSEmulator faithful;
    EXPECT_EQ(faithful.LoadPixels(rgb, pixels.data(), 12), kHostErrNoImage);
}

// While held for plug-ins, 0 to 65535 is scaled to 0 to 32768; DocumentPixels scales back. For
// 40000 the result is 40000 * 32768 / 65535, about 20000.3, held as 20000.
TEST_F(EmulatorTest, SixteenBitSamplesUseTheHostScaleWhilePluginsRun)
{
    const ImageInfo gray = MakeInfo(plugInModeGray16, 1, 2, 1, 3, kResolution);
    const uint16_t samples[3] = {65535, 1, 40000};
    ASSERT_EQ(emulator.LoadPixels(gray, samples, sizeof samples), 0);

    uint16_t held[3];
    // The bytes are copied out while the buffer is locked, and the lock is released before
    // DocumentPixels is called.
    std::memcpy(held, emulator.sourceImage.LockBuffer(), sizeof held);
    emulator.sourceImage.UnlockBuffer();
    EXPECT_EQ(held[0], 32768);
    // The smallest non-zero sample must not vanish: 1 * 32768 / 65535 is just above 0.5 and is
    // held as 1. On the way back 1.99997 has to give 1 again, not 2.
    EXPECT_EQ(held[1], 1);
    EXPECT_EQ(held[2], 20000);

    const auto saved = emulator.DocumentPixels();
    uint16_t back[3];
    std::memcpy(back, saved.data(), sizeof back);
    EXPECT_EQ(back[0], 65535);
    EXPECT_EQ(back[1], 1);
    // The round trip is exact, so a second save sees the same samples.
    EXPECT_EQ(emulator.DocumentPixels(), saved);
}

TEST_F(EmulatorTest, AdvanceDeliversTheRequestAndCommitsTheOutput)
{
    LoadRGB();
    // Rectangles are top, left, bottom, right with the last two exclusive, so this asks for rows 1
    // and 2 and columns 2 to 4. Three RGB pixels make the row of 9 bytes expected below.
    Request({1, 2, 3, 5}, {1, 2, 3, 5});
    ASSERT_EQ(PSEmulator::AdvanceState(), 0);
    ASSERT_NE(Record().inData, nullptr);
    EXPECT_EQ(Record().inRowBytes, 9);
    EXPECT_EQ(Record().inColumnBytes, 3);
    EXPECT_EQ(Record().inPlaneBytes, 1);
    EXPECT_EQ(Record().outLayerPlanes, 3);
    const auto* in = static_cast<const uint8_t*>(Record().inData);
    EXPECT_EQ(in[0], PatternAt(1, 2, 0));
    // Offset 9 + 3 + 2 is the second row, second pixel, third plane of the buffer, which is row 2,
    // column 3, plane 2 of the document: 2 * 16 + 3 * 4 + 2 = 46.
    EXPECT_EQ(in[9 + 3 + 2], PatternAt(2, 3, 2));

    // A write to outData reaches the document only with the next AdvanceState. The empty request
    // that follows commits it and asks for nothing more, so both data pointers come back null.
    static_cast<uint8_t*>(Record().outData)[0] = 0xEE;
    Request({}, {});
    ASSERT_EQ(PSEmulator::AdvanceState(), 0);
    EXPECT_EQ(Record().inData, nullptr);
    EXPECT_EQ(Record().outData, nullptr);
    EXPECT_EQ(DocumentSample(1, 2, 0), 0xEE);
    // Only one byte was written, yet the rest of the output rectangle must keep its old samples. A
    // plug-in may therefore leave parts of outData untouched.
    EXPECT_EQ(DocumentSample(1, 3, 0), PatternAt(1, 3, 0));
}

// With a rate other than 1, inRect counts sampled pixels, not document pixels: 3 rows by 4 columns
// at rate 2 span the full 6 by 8 document. Buffer row 2, column 3 is thus document row 4, column
// 6.
TEST_F(EmulatorTest, InputRateSamplesEverySecondPixel)
{
    LoadRGB();
    Request({0, 0, 3, 4}, {});
    // The rate is 16.16 fixed point, so 2 << 16 means 2.0.
    Record().inputRate = 2 << 16;
    ASSERT_EQ(PSEmulator::AdvanceState(), 0);
    const auto* in = static_cast<const uint8_t*>(Record().inData);
    EXPECT_EQ(in[0], PatternAt(0, 0, 0));
    EXPECT_EQ(in[Record().inRowBytes + 3], PatternAt(2, 2, 0));
    EXPECT_EQ(in[2 * Record().inRowBytes + 3 * 3 + 1], PatternAt(4, 6, 1));
}

TEST_F(EmulatorTest, PaddingDecidesRequestsOutsideTheDocument)
{
    LoadRGB();
    // Of these 4 by 4 pixels, only rows 4 and 5 and columns 6 and 7 lie inside the document. The
    // later calls change the padding alone and rely on the same request still standing in the
    // record.
    Request({4, 6, 8, 10}, {});
    // A padding of 255 is used as the fill value for samples outside the document.
    Record().inputPadding = 255;
    ASSERT_EQ(PSEmulator::AdvanceState(), 0);
    const auto* in = static_cast<const uint8_t*>(Record().inData);
    EXPECT_EQ(in[0], PatternAt(4, 6, 0));
    EXPECT_EQ(in[2 * 3], 255);                         // column 8 is outside
    EXPECT_EQ(in[3 * Record().inRowBytes], 255);       // row 7 is outside

    Record().inputPadding = plugInWantsErrorOnBoundsException;
    EXPECT_EQ(PSEmulator::AdvanceState(), -3);
    // A refused request must leave no input pointer, so a plug-in cannot go on reading the buffer
    // of the previous call.
    EXPECT_EQ(Record().inData, nullptr);
    Record().inputPadding = plugInWantsEdgeReplication;
    EXPECT_EQ(PSEmulator::AdvanceState(), errPlugInHostInsufficient);
}

// ---- Events the host carries out itself ----

PIActionDescriptorRecord CropTo(double top, double left, double bottom, double right)
{
    // The event carries a rectangle object under kKeyTo, with four edges in pixels. Edges are
    // doubles, which lets a test pass values no image coordinate could hold.
    ActionItemList rectangle{MakeUnitFloatItem(kKeyTop, unitPixels, top),
                             MakeUnitFloatItem(kKeyLeft, unitPixels, left),
                             MakeUnitFloatItem(kKeyBottom, unitPixels, bottom),
                             MakeUnitFloatItem(kKeyRight, unitPixels, right)};
    return {{MakeObjectItem(kKeyTo, typeObject, kClassRectangle, rectangle)}};
}

// Rows 1 to 3 and columns 2 to 6 remain, so the document becomes 3 by 5 with rows of 15 bytes, 45
// in total. The size is kept in several places, the image info, the filter record, the 32-bit
// sizes and the document info, and they must change together.
TEST_F(EmulatorTest, CropKeepsTheRectangleItNames)
{
    LoadRGB(6, 8);
    PIActionDescriptorRecord crop = CropTo(1, 2, 4, 7);
    ASSERT_EQ(emulator.PlayEvent(nullptr, kEventCrop, &crop, plugInDialogSilent), 0);
    EXPECT_EQ(emulator.imageInfo.bounds, (Rect16{0, 0, 3, 5}));
    EXPECT_EQ(emulator.imageInfo.rowBytes, 15);
    EXPECT_EQ(Record().imageSize, (PIPoint16{3, 5}));
    EXPECT_EQ(Record().filterRect, (PIRect16{0, 0, 3, 5}));
    EXPECT_EQ(Record().bigDocumentData->imageSize32, (VPoint{3, 5}));
    EXPECT_EQ(emulator.documentInfo.bounds, (VRect{0, 0, 3, 5}));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            ASSERT_EQ(DocumentSample(r, c, 1), PatternAt(r + 1, c + 2, 1)) << r << "," << c;
    // The source moved too, so the next filter reads what it writes over.
    EXPECT_EQ(emulator.sourceImage.LockBuffer()[0], PatternAt(1, 2, 0));
    emulator.sourceImage.UnlockBuffer();
    EXPECT_EQ(emulator.DocumentPixels().size(), 45u);
}

TEST_F(EmulatorTest, CropOutsideOrEmptyAnswersParm)
{
    LoadRGB(6, 8);
    // In order: a left edge outside, a bottom edge one row past the end, an empty height, and a
    // top edge too large for a 32-bit integer. Taking crop by value gives PlayEvent a non-const
    // descriptor, as elements of an initializer list are const.
    for (auto crop : {CropTo(0, -2, 4, 4), CropTo(0, 0, 7, 4), CropTo(2, 2, 2, 4), CropTo(1e12, 0, 4, 4)}) {
        EXPECT_EQ(emulator.PlayEvent(nullptr, kEventCrop, &crop, plugInDialogSilent), 0x524D);
        EXPECT_EQ(emulator.imageInfo.bounds, (Rect16{0, 0, 6, 8}));
    }
    // A rectangle equal to the document and a descriptor without any rectangle both succeed and
    // change nothing.
    PIActionDescriptorRecord whole = CropTo(0, 0, 6, 8);
    PIActionDescriptorRecord none{};
    EXPECT_EQ(emulator.PlayEvent(nullptr, kEventCrop, &whole, plugInDialogSilent), 0);
    EXPECT_EQ(emulator.PlayEvent(nullptr, kEventCrop, &none, plugInDialogSilent), 0);
    EXPECT_EQ(emulator.imageInfo.bounds, (Rect16{0, 0, 6, 8}));
}

// A negative height leaves the height item out of the descriptor, so a width can be sent alone; a
// height of 0 would still be sent.
PIActionDescriptorRecord SizeTo(DescriptorUnitID unit, double width, double height = -1)
{
    PIActionDescriptorRecord size{{MakeUnitFloatItem(kKeyWidth, unit, width)}};
    if (height >= 0)
        size.items.push_back(MakeUnitFloatItem(kKeyHeight, unit, height));
    return size;
}

TEST_F(EmulatorTest, ImageSizeResamplesToTheNewSize)
{
    LoadRGB(4, 4);
    // Only a width is given, so the height stays 4 while the width goes from 4 to 8.
    PIActionDescriptorRecord doubled = SizeTo(unitPercent, 200);
    ASSERT_EQ(emulator.PlayEvent(nullptr, kEventImageSize, &doubled, plugInDialogSilent), 0);
    EXPECT_EQ(emulator.imageInfo.bounds, (Rect16{0, 0, 4, 8}));
    EXPECT_EQ(emulator.imageInfo.rowBytes, 24);
    EXPECT_EQ(Record().imageSize, (PIPoint16{4, 8}));
    // Nearest neighbour: each source column appears twice.
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(DocumentSample(3, c, 2), PatternAt(3, c / 2, 2)) << c;

    // This works on the doubled document, not on the one loaded. Row 1 of 2 is read at its centre,
    // (1 + 0.5) * 2 = 3, and column 1 likewise at column 3, which the doubling had filled from
    // original column 1.
    PIActionDescriptorRecord halved = SizeTo(unitPixels, 4, 2);
    ASSERT_EQ(emulator.PlayEvent(nullptr, kEventImageSize, &halved, plugInDialogSilent), 0);
    EXPECT_EQ(emulator.imageInfo.bounds, (Rect16{0, 0, 2, 4}));
    EXPECT_EQ(DocumentSample(1, 1, 0), PatternAt(3, 1, 0));
}

// Unlike a refused crop, an unusable size answers 0 and leaves the document alone. 1e300 fits no
// integer type, so the range has to be checked before any conversion. The distance has no
// resolution beside it in the descriptor and is not applied either.
TEST_F(EmulatorTest, ImageSizeOutOfRangeChangesNothing)
{
    LoadRGB(4, 4);
    for (auto size : {SizeTo(unitPixels, 30001), SizeTo(unitPixels, 0), SizeTo(unitPixels, 1e300),
                      SizeTo(unitDistance, 10)}) {
        EXPECT_EQ(emulator.PlayEvent(nullptr, kEventImageSize, &size, plugInDialogSilent), 0);
        EXPECT_EQ(emulator.imageInfo.bounds, (Rect16{0, 0, 4, 4}));
    }
}

TEST_F(EmulatorTest, ImageSizeTakesANewResolution)
{
    LoadRGB(4, 4);
    // A distance of 144 at 72 to the inch is 2 inches; at the new resolution of 3 pixels per inch
    // that makes 6 pixels. Had the old 300 been used, the width would be 600.
    PIActionDescriptorRecord size = SizeTo(unitDistance, 144);
    size.items.push_back(MakeUnitFloatItem(kKeyResolution, unitResolution, 3));
    ASSERT_EQ(emulator.PlayEvent(nullptr, kEventImageSize, &size, plugInDialogSilent), 0);
    EXPECT_EQ(emulator.imageInfo.bounds.right, 6);
    EXPECT_EQ(Record().imageHRes, 3 * 0x10000);
}

// These events come without a descriptor, and a null one must be accepted. The unknown event also
// returns 0, so only the answered flag in the log tells it from the rasterize event.
TEST_F(EmulatorTest, SelectionRasterizingAndUnknownEventsAnswerZero)
{
    LoadRGB();
    for (DescriptorEventID id : {kEventSelect, kRasterizeLayerEventID, PIFourCC("Zzzz")})
        EXPECT_EQ(emulator.PlayEvent(nullptr, id, nullptr, plugInDialogSilent), 0);
    ASSERT_EQ(emulator.EventLog().size(), 3u);
    EXPECT_TRUE(emulator.EventLog()[1].answered);
    EXPECT_FALSE(emulator.EventLog()[2].answered);
}

// In strict mode the same unknown event fails, but it is logged first or all the same, with the
// error as its result. No document is needed to play an event.
TEST(EmulatorStrictTest, AnEventNobodyAnswersFails)
{
    PSEmulator strict{nullptr, TestHost{.keepEventLog = true, .strict = true}};
    EXPECT_EQ(strict.PlayEvent(nullptr, PIFourCC("Zzzz"), nullptr, plugInDialogSilent),
              kTestHostUnansweredEvent);
    ASSERT_EQ(strict.EventLog().size(), 1u);
    EXPECT_EQ(strict.EventLog()[0].eventID, PIFourCC("Zzzz"));
    EXPECT_EQ(strict.EventLog()[0].result, kTestHostUnansweredEvent);
}

// The current emulator is one static pointer, not a stack: destroying inner clears it although
// outer is still alive. AdvanceState then has no emulator to work on and reports kHostErrNoImage.
TEST(EmulatorCurrentTest, TheLatestEmulatorIsCurrentUntilItGoes)
{
    PSEmulator outer;
    {
        PSEmulator inner;
        EXPECT_EQ(PSEmulator::sCurrentEmulator, &inner);
    }
    EXPECT_EQ(PSEmulator::sCurrentEmulator, nullptr);
    EXPECT_EQ(PSEmulator::AdvanceState(), kHostErrNoImage);
}

} // namespace
