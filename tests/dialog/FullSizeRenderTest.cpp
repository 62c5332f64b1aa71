// The preview's full-size render on headless panes with the real lens-blur layer: the fitted
// geometry, neutral renders that give back their input byte for byte, rendering into the original
// image itself, semi-transparent pixels, the lens-blur wait and the failures, after which the
// interactive preview draws as before.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "DialogTestSupport.h"
#include "GLViewTestSupport.h"
#include "RecordingServices.h"
#include "dialog/KV2PreviewViewMac.h"
#include "dialog/KVPreviewView.h"
#include "engine/CompositorFixture.h"
#include "engine/KVShapeBlurThread.h"
#include "ui/Clock.h"

namespace kvtest {
namespace {

const auto* const kBundle = testing::AddGlobalTestEnvironment(new CompositorBundle);

constexpr int kLens = 2;
constexpr int kBoxAndRadial = 1;
constexpr int kPaneWidth = 320;
constexpr int kPaneHeight = 240;

// Every row of a cache, as bytes.
std::vector<uint8_t> Bytes(const LumakPSImageCache& cache)
{
    std::vector<uint8_t> bytes;
    for (int y = 0; y < cache.height; ++y)
        bytes.insert(bytes.end(), cache.GetData(y), cache.GetData(y) + cache.rowBytes);
    return bytes;
}

// No blur anywhere: in lens mode the bug's sharp zone covers the image, in box-and-radial mode
// the blurred layers are fully faded.
void MakeNeutral(KVMainDialogModel& model, int version)
{
    model.BlurVersion = version;
    model.BlurAmount = 0.0f;
    model.ApertureWidth[0] = model.ApertureHeight[0] = 10.0f;
}

// A blur that reaches well across the tile borders, sharp only in a small zone.
void MakeStrong(KVMainDialogModel& model, int version)
{
    model.BlurVersion = version;
    model.BlurAmount = 1.0f;
    model.BlurAmount2 = 0.3f;
    model.ApertureWidth[0] = model.ApertureHeight[0] = 0.1f;
}

// A preview whose render framebuffer can be made to look incomplete.
class TestPreviewView : public KVPreviewView {
public:
    bool incomplete = false;

protected:
    unsigned RenderFramebufferStatus() override
    {
        return incomplete ? GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT : KVPreviewView::RenderFramebufferStatus();
    }
};

class FullSizeRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KVDialogServices::Install(&services);
        KVMainDialogModel::m_bShowPreview = true;
        KVMainDialogModel::m_bShowAperture = false;
    }
    void TearDown() override
    {
        Close();
        KVDialogServices::Install(nullptr);
    }

    // The preview over a pattern image of width x height, set up by `configure`.
    void Open(int width, int height, int extraChannels, const std::function<void(KVMainDialogModel&)>& configure)
    {
        Close();
        model = NewCompositorModel(extraChannels, width, height);
        configure(*model);
        pane = std::make_unique<KV2PreviewViewMac>(NewHeadlessPane(kPaneWidth, kPaneHeight));
        view = std::make_unique<TestPreviewView>();
        view->SetModel(model.get());
        LumakScene scene = model->scene;
        ASSERT_EQ(view->Init(pane.get(), scene), 0);
        ASSERT_EQ(view->RefreshFromModel(15), 0);
    }
    void Close()
    {
        if (view)
            view->Dispose();
        view.reset();
        pane.reset();
        model.reset();
    }

    PanePixels Preview()
    {
        view->OnDraw();
        return ReadPane(static_cast<ui::HeadlessGLPane&>(*pane->Pane()));
    }
    LumakPSImageCache& Original() { return *model->originalImage; }
    // The render into the original image itself, as the Apply step asks for it.
    int RenderInPlace()
    {
        LumakPSImageCache* original = model->originalImage;
        ++original->refCount;
        const int rc = view->ReadImage(original, 0);
        LumakPSImageCache::Release(original);
        return rc;
    }
    // The render into a new cache; its bytes, or nothing on failure.
    std::vector<uint8_t> RenderFresh(int size, int* width = nullptr, int* height = nullptr)
    {
        LumakPSImageCache* cache = nullptr;
        const int rc = view->ReadImage(cache, size);
        EXPECT_EQ(rc, 0);
        std::vector<uint8_t> bytes;
        if (rc == 0 && cache) {
            bytes = Bytes(*cache);
            if (width)
                *width = cache->width;
            if (height)
                *height = cache->height;
            EXPECT_EQ(cache->bytesPerChannel, 1);
        }
        LumakPSImageCache::Release(cache);
        return bytes;
    }

    ProgressLog progress;
    RecordingServices services{progress};
    std::unique_ptr<KVMainDialogModel> model;
    std::unique_ptr<KV2PreviewViewMac> pane;
    std::unique_ptr<TestPreviewView> view;
};

TEST(RenderTileAreas, LastColumnAndRowAreNarrower)
{
    const std::vector<VRect> areas = KVPreviewView::RenderTileAreas(600, 300);
    const std::vector<VRect> expected{{0, 0, 256, 256},   {0, 256, 256, 512},   {0, 512, 256, 600},
                                      {256, 0, 300, 256}, {256, 256, 300, 512}, {256, 512, 300, 600}};
    ASSERT_EQ(areas.size(), expected.size());
    for (size_t i = 0; i < areas.size(); ++i) {
        EXPECT_EQ(areas[i].top, expected[i].top) << i;
        EXPECT_EQ(areas[i].left, expected[i].left) << i;
        EXPECT_EQ(areas[i].bottom, expected[i].bottom) << i;
        EXPECT_EQ(areas[i].right, expected[i].right) << i;
    }
    EXPECT_EQ(KVPreviewView::RenderTileAreas(1, 1).size(), 1u);
}

TEST_F(FullSizeRenderTest, FittedSizes)
{
    struct Case {
        int width, height, size, expectedWidth, expectedHeight;
    } cases[] = {
        {1000, 500, 256, 256, 128},
        {200, 100, 256, 200, 100},
        // 30 rows fitted into 256 would be none: one row.
        {20000, 30, 256, 256, 1},
    };
    for (const Case& c : cases) {
        Open(c.width, c.height, 0, [](KVMainDialogModel& m) { MakeStrong(m, kLens); });
        int width = 0, height = 0;
        EXPECT_FALSE(RenderFresh(c.size, &width, &height).empty()) << c.width;
        EXPECT_EQ(width, c.expectedWidth) << c.width;
        EXPECT_EQ(height, c.expectedHeight) << c.width;
    }
}

TEST_F(FullSizeRenderTest, LevelWithoutPixelsEndsTheWaitAtOnce)
{
    Open(20000, 30, 0, [](KVMainDialogModel& m) { MakeStrong(m, kLens); });
    ui::TestClock clock;
    ui::ScopedClock scoped(clock);
    const double before = clock.Seconds();
    EXPECT_FALSE(RenderFresh(256).empty());
    EXPECT_LT(clock.Seconds() - before, 1.0);
}

// The model's preset picture comes from the view: a JPEG of the render fitted into 256.
TEST_F(FullSizeRenderTest, PresetPreviewImageComesFromTheView)
{
    Open(1000, 500, 0, [](KVMainDialogModel& m) { MakeStrong(m, kLens); });
    const plat::Plist jpeg = model->PreviewImageDataFromPreview(view.get());
    ASSERT_EQ(jpeg.type(), plat::PlistType::Data);
    ASSERT_GE(jpeg.dataValue().size(), 4u);
    EXPECT_EQ(jpeg.dataValue()[0], 0xFF);
    EXPECT_EQ(jpeg.dataValue()[1], 0xD8);
}

TEST_F(FullSizeRenderTest, SmallImageFittedIsRenderedAtFullSize)
{
    Open(200, 100, 0, [](KVMainDialogModel& m) { MakeNeutral(m, kBoxAndRadial); });
    EXPECT_EQ(RenderFresh(256), Bytes(Original()));
}

TEST_F(FullSizeRenderTest, NeutralRenderGivesBackItsInput)
{
    struct Case {
        int width, height, extraChannels, version;
    } cases[] = {
        {1, 1, 0, kBoxAndRadial},   {255, 255, 0, kBoxAndRadial}, {256, 256, 0, kBoxAndRadial},
        {257, 257, 0, kBoxAndRadial}, {600, 300, 0, kBoxAndRadial}, {257, 257, 0, kLens},
        {600, 300, 0, kLens},       {600, 300, 1, kBoxAndRadial}, {600, 300, 1, kLens},
    };
    for (const Case& c : cases) {
        Open(c.width, c.height, c.extraChannels, [&](KVMainDialogModel& m) { MakeNeutral(m, c.version); });
        // A marker in the last column: a sheared read-back moves it.
        for (int y = 0; y < c.height; ++y) {
            uint8_t* pixel = Original().GetData(y) + (c.width - 1) * Original().pixelStride;
            pixel[0] = 255;
            pixel[1] = 0;
            pixel[2] = uint8_t(y);
        }
        // Alpha 0.25 and 0.75 in the left and right halves: colour and alpha come back as they were.
        if (c.extraChannels)
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    Original().GetData(y)[x * Original().pixelStride + 3] = x < c.width / 2 ? 64 : 191;
        const std::vector<uint8_t> input = Bytes(Original());
        ASSERT_EQ(RenderInPlace(), 0) << c.width << " x " << c.height;
        const std::vector<uint8_t> output = Bytes(Original());
        int differing = 0;
        for (size_t i = 0; i < input.size(); ++i)
            differing += input[i] != output[i];
        EXPECT_EQ(differing, 0) << c.width << " x " << c.height << " extra " << c.extraChannels << " version "
                                << c.version;
    }
}

// Where the vignette covers pixels that are not opaque, the render flattened over white equals the
// render of the image flattened over white first: the file shows what the preview shows.
TEST_F(FullSizeRenderTest, VignetteOverTransparentPixelsIsWrittenWithItsCoverage)
{
    constexpr int kWidth = 300;
    constexpr int kHeight = 200;
    constexpr int kLevels = 2;
    const auto darkEdges = [](KVMainDialogModel& m) {
        MakeNeutral(m, kLens);
        m.VignetteLightness = 0.0f;
        m.VignetteMidpoint = 0.0f;
    };
    // Alpha 0 in the left third, 0.3 in the middle one, opaque in the right one.
    const auto alphaAt = [](int x) { return x < kWidth / 3 ? 0 : x < 2 * kWidth / 3 ? 77 : 255; };
    Open(kWidth, kHeight, 1, darkEdges);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            Original().GetData(y)[x * Original().pixelStride + 3] = uint8_t(alphaAt(x));
    std::vector<uint8_t> overWhite = Bytes(Original());
    ASSERT_EQ(RenderInPlace(), 0);
    const std::vector<uint8_t> written = Bytes(Original());

    for (size_t i = 0; i < overWhite.size(); i += 4) {
        const int alpha = overWhite[i + 3];
        for (int c = 0; c < 3; ++c)
            overWhite[i + c] = uint8_t((overWhite[i + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        overWhite[i + 3] = 255;
    }
    Open(kWidth, kHeight, 1, darkEdges);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(Original().GetData(y), overWhite.data() + size_t(y) * Original().rowBytes, Original().rowBytes);
    ASSERT_EQ(RenderInPlace(), 0);
    const std::vector<uint8_t> expected = Bytes(Original());

    int wrong = 0;
    int covered = 0;
    for (size_t i = 0; i < written.size(); i += 4) {
        const int alpha = written[i + 3];
        covered += alpha > alphaAt(int(i / 4 % kWidth)) + kLevels;
        for (int c = 0; c < 3; ++c)
            wrong += std::abs((written[i + c] * alpha + 255 * (255 - alpha) + 127) / 255 - expected[i + c]) > kLevels;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(covered, kWidth * kHeight / 10) << "the vignette added no coverage";
}

// 16-bit samples in the host's 0..32768 that an 8-bit render keeps exactly: multiples of 257 (twice
// that fills the texture's range at an 8-bit level) and the top, 32768.
TEST_F(FullSizeRenderTest, SixteenBitSamplesComeBackInTheHostRange)
{
    Open(300, 200, 0, [](KVMainDialogModel& m) {
        MakeNeutral(m, kBoxAndRadial);
        LumakPSImageCache::Release(m.originalImage);
        m.originalImage = new LumakPSImageCache(0, false);
        ASSERT_EQ(m.originalImage->Create(11, 300, 200, 2, 3, 0, 0, 0), 0);
        for (int y = 0; y < 200; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(m.originalImage->GetData(y));
            for (int i = 0; i < 300 * 3; ++i)
                row[i] = i % 129 == 128 ? 32768 : uint16_t(257 * ((i + y) % 128));
        }
    });
    const std::vector<uint8_t> input = Bytes(Original());
    ASSERT_EQ(RenderInPlace(), 0);
    EXPECT_TRUE(Bytes(Original()) == input);
}

TEST_F(FullSizeRenderTest, InPlaceEqualsAFreshCache)
{
    for (int version : {kLens, kBoxAndRadial}) {
        Open(600, 300, 0, [&](KVMainDialogModel& m) { MakeStrong(m, version); });
        const std::vector<uint8_t> input = Bytes(Original());
        const std::vector<uint8_t> fresh = RenderFresh(0);
        ASSERT_NE(fresh, input) << "the effect changes nothing, version " << version;
        ASSERT_EQ(RenderInPlace(), 0);
        EXPECT_EQ(Bytes(Original()), fresh) << version;
    }
}

TEST_F(FullSizeRenderTest, PreviewDrawsAsBeforeAfterARender)
{
    KVMainDialogModel::m_bShowPreview = false;
    Open(300, 200, 1, [](KVMainDialogModel& m) { MakeStrong(m, kLens); });
    const PanePixels before = Preview();
    EXPECT_FALSE(RenderFresh(0).empty());
    EXPECT_EQ(Preview().bytes, before.bytes);
}

TEST_F(FullSizeRenderTest, BoxAndRadialBlurNeverWaits)
{
    Open(600, 300, 0, [](KVMainDialogModel& m) { MakeStrong(m, kBoxAndRadial); });
    ui::TestClock clock;
    ui::ScopedClock scoped(clock);
    const double before = clock.Seconds();
    EXPECT_FALSE(RenderFresh(0).empty());
    EXPECT_EQ(clock.Seconds(), before);
}

TEST_F(FullSizeRenderTest, FailuresWriteNothingAndLeaveThePreviewAsItWas)
{
    struct Case {
        const char* name;
        int version;
        int expected;
        std::function<void(TestPreviewView&)> arrange;
    } cases[] = {
        {"incomplete framebuffer", kBoxAndRadial, 1017, [](TestPreviewView& v) { v.incomplete = true; }},
        // No worker computes the level: the wait ends with segments not computed.
        {"lens blur not computed", kLens, 1023, [](TestPreviewView&) { KVShapeBlurThread::TerminateThreads(); }},
    };
    for (const Case& c : cases) {
        Open(300, 200, 0, [&](KVMainDialogModel& m) { MakeStrong(m, c.version); });
        c.arrange(*view);
        const PanePixels before = Preview();
        const std::vector<uint8_t> input = Bytes(Original());
        LogProbe log;
        EXPECT_EQ(RenderInPlace(), c.expected) << c.name;
        EXPECT_GE(log.Count(c.expected), 1) << c.name;
        EXPECT_EQ(Bytes(Original()), input) << c.name;
        EXPECT_EQ(Preview().bytes, before.bytes) << c.name;
    }
}

// A lens blur that outlasts 3 seconds opens the progress window, whose Cancel ends the render.
TEST_F(FullSizeRenderTest, CancelInTheProgressWindowGives1007)
{
    ScriptedSession session;
    KVShapeBlurThread::SetStartHeld(true);
    Open(300, 200, 0, [](KVMainDialogModel& m) { MakeStrong(m, kLens); });
    const PanePixels before = Preview();
    const std::vector<uint8_t> input = Bytes(Original());
    session.script->Wait(1.0).Click("_cancel");
    LogProbe log;
    const double start = session.clock.Seconds();
    EXPECT_EQ(RenderInPlace(), 1007);
    EXPECT_GE(session.clock.Seconds() - start, 3.0);
    EXPECT_EQ(log.Count(1007), 1);
    EXPECT_EQ(Bytes(Original()), input);
    EXPECT_EQ(Preview().bytes, before.bytes);
    KVShapeBlurThread::SetStartHeld(false);
    KVShapeBlurThread::ReleaseHeldWorkers();
}

TEST_F(FullSizeRenderTest, ViewWithoutItsPaneRefusesAndWritesNothing)
{
    Open(300, 200, 0, [](KVMainDialogModel& m) { MakeNeutral(m, kBoxAndRadial); });
    pane.reset(); // the pane goes first and tells the view
    LogProbe log;
    LumakPSImageCache* made = nullptr;
    EXPECT_EQ(view->ReadImage(made, 0), 1016);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(log.Count(1016), 1);
}

TEST_F(FullSizeRenderTest, ViewThatNeverRefreshedBuildsItsLayersFirst)
{
    Close();
    model = NewCompositorModel(0, 300, 200);
    MakeStrong(*model, kBoxAndRadial);
    pane = std::make_unique<KV2PreviewViewMac>(NewHeadlessPane(kPaneWidth, kPaneHeight));
    view = std::make_unique<TestPreviewView>();
    view->SetModel(model.get());
    LumakScene scene = model->scene;
    ASSERT_EQ(view->Init(pane.get(), scene), 0);
    const std::vector<uint8_t> unrefreshed = RenderFresh(0);
    ASSERT_EQ(view->RefreshFromModel(15), 0);
    EXPECT_EQ(unrefreshed, RenderFresh(0));
    EXPECT_NE(unrefreshed, Bytes(Original()));
}

TEST_F(FullSizeRenderTest, RefusesImagesThatAreNotRGB)
{
    Open(300, 200, 0, [](KVMainDialogModel& m) { MakeNeutral(m, kLens); });
    const PanePixels before = Preview();
    LogProbe log;
    LumakPSImageCache* grey = NewGreyCache(300, 200, 90);
    EXPECT_EQ(view->ReadImage(grey, 0), 1005);
    EXPECT_EQ(grey->GetData(0)[0], 90);
    LumakPSImageCache::Release(grey);
    // A grey original: refused before a cache is made.
    LumakPSImageCache::Release(model->originalImage);
    model->originalImage = NewGreyCache(300, 200, 90);
    LumakPSImageCache* made = nullptr;
    EXPECT_EQ(view->ReadImage(made, 256), 1005);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(log.Count(1005), 2);
    EXPECT_EQ(Preview().bytes, before.bytes);
}

} // namespace
} // namespace kvtest
