// The compositor's pixels against the CPU reference: headless EGL, the real shaders, zoom 1,
// a 300 x 200 image across a tile boundary. Most cases draw a recording lens-blur layer; a few
// draw the product's, computed by its workers, and its show-mask output is held against the
// layer's own CPU mask.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "CompositorFixture.h"
#include "CompositorReference.h"
#include "GLTestContext.h"
#include "LensBlurLayerFixtures.h"
#include "TexLayerFixtures.h"
#include "engine/KVShapeBlurImageTile.h"
#include "engine/KVShapeBlurMipMap.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "engine/KVShapeBlurThread.h"

namespace {

using namespace kvtest;

// Registered while statics are initialised, because googletest sets up the environments it knows
// when RUN_ALL_TESTS starts. It also takes ownership of the object; the pointer here only gives
// the call a place to run.
const auto* const kBundle = testing::AddGlobalTestEnvironment(new CompositorBundle);

// What a case may change. The members refer to the test's own objects, so a brush stored in the
// inputs reaches the reference while the model's copy of the setup reaches the renderer.
struct Arrangement {
    KVMainDialogModel& model;
    KVRenderer& renderer;
    ReferenceInputs& inputs;
};

struct PixelCase {
    const char* name;
    // Called after Init and before the first Refresh, so the layers and programs are built from
    // the arranged model.
    std::function<void(Arrangement&)> arrange;
    // Pixels beyond the tolerance allowed next to a feather-0 edge, where rounding could move the
    // steep ramp across a pixel centre. None at this size: the ramp of 0.01 still spans pixels.
    int edgeBudget = 0;
    // Passed to NewCompositorModel; the transparency and show-original cases ask for 1.
    int extraChannels = 0;
};

// Found by googletest through the argument's namespace. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const PixelCase& pixelCase, std::ostream* out)
{
    *out << pixelCase.name;
}

void SixBugs(KVMainDialogModel& model)
{
    model.focusBugCount = 6;
    const float centres[6][2] = {{0.2f, 0.3f}, {0.7f, 0.6f}, {0.5f, 0.5f}, {0.9f, 0.1f}, {0.1f, 0.9f}, {0.6f, 0.2f}};
    // Every slot gets its own numbers, so two slots swapped or a value taken from the wrong one
    // changes the picture. Slots 1 and 4 have shape 1 and the others 0; the widths run from 0.15
    // to 0.40, the opacities from 1.0 down to 0.5, and the tilt from (-30, 20) to (45, -30).
    for (int i = 0; i < 6; ++i) {
        model.ApertureEnabled[i] = true;
        model.ApertureShape[i] = i % 3 == 1 ? 1 : 0;
        model.ApertureWidth[i] = 0.15f + 0.05f * float(i);
        model.ApertureHeight[i] = 0.25f + 0.03f * float(i);
        model.ApertureFeather[i] = 0.05f + 0.04f * float(i);
        model.ApertureOpacity[i] = 1.0f - 0.1f * float(i);
        model.ApertureAngle[i] = 0.3f * float(i);
        model.ApertureTiltVector[i] = Vec2{float(i * 15 - 30), float(20 - i * 10)};
        model.FocusBugCenter[i] = Vec2{centres[i][0], centres[i][1]};
    }
}

// Columns below 100 sharpen (0), the middle ones leave the mask (127), the rest blur (255).
LumakPSImageCache* StripedBrush(KVMainDialogModel& model)
{
    // The pixels are written straight into the cache the model hands out, so renderer and
    // reference look at one brush. Cases call this before the first Refresh, which attaches the
    // brush texture.
    LumakPSImageCache* brush = nullptr;
    EXPECT_EQ(model.GetMaskBrushCache(brush), 0);
    for (int y = 0; y < brush->height; ++y)
        for (int x = 0; x < brush->width; ++x)
            brush->GetData(y)[x] = x < 100 ? 0 : x < 200 ? 127 : 255;
    return brush;
}

// A selection that rises from left to right, with a hole in the middle.
void GiveSelection(KVMainDialogModel& model, bool dof, bool invert)
{
    // The ramp is x * 255 / 299 in whole numbers: 0 at the left edge, 85 at x = 100 and 255 at x =
    // 299. The hole covers 39 x 39 pixels, where the ramp around its centre is near 127, so its
    // edges are sharp steps.
    model.selectionMask = NewGreyCache(kImageWidth, kImageHeight, 0);
    for (int y = 0; y < kImageHeight; ++y)
        for (int x = 0; x < kImageWidth; ++x)
            model.selectionMask->GetData(y)[x] = (x > 130 && x < 170 && y > 80 && y < 120) ? 0 : uint8_t(x * 255 / 299);
    // The flag is static and so shared by every model; the fixture's TearDown lowers it again.
    KVMainDialogModel::m_hasSelectionMask = true;
    model.SelectionMaskAsDofMask = dof;
    model.InvertSelectionMask = invert;
}

// The names become parts of test names, so they must be unique and made of letters, digits and
// underscores. ColourLookup is also compared by name in the test body, which installs the lookup
// for it.
const PixelCase kCases[] = {
    {"RoundBug", [](Arrangement&) {}},
    {"NoBug", [](Arrangement& s) { s.model.focusBugCount = 0; }},
    {"DisabledBug", [](Arrangement& s) { s.model.ApertureEnabled[0] = false; }},
    {"PlanarTilted",
     [](Arrangement& s) {
         s.model.ApertureShape[0] = 1;
         s.model.ApertureWidth[0] = 0.3f;
         s.model.ApertureFeather[0] = 0.1f;
         s.model.ApertureAngle[0] = 0.5f;
         s.model.ApertureTiltVector[0] = Vec2{60, -130};
     }},
    {"RoundTiltedTurned",
     [](Arrangement& s) {
         s.model.ApertureHeight[0] = 0.3f;
         s.model.ApertureAngle[0] = -0.8f;
         s.model.ApertureTiltVector[0] = Vec2{100, 0};
         s.model.FocusBugCenter[0] = Vec2{0.4f, 0.6f};
     }},
    {"FeatherZero",
     [](Arrangement& s) {
         s.model.ApertureFeather[0] = 0.0f;
         s.renderer.showMask = true;
     },
     0},
    {"FeatherZeroBoxAndRadial",
     [](Arrangement& s) {
         s.model.ApertureFeather[0] = 0.0f;
         // Version 1 draws the box and radial layers in place of the lens-blur layer, so the same
         // edge goes through their programs too.
         s.model.BlurVersion = 1;
         s.model.BlurAmount = 1.0f;
     },
     0},
    {"Opacity", [](Arrangement& s) { s.model.ApertureOpacity[0] = 0.4f; }},
    {"LegInTheBody",
     [](Arrangement& s) {
         s.model.ApertureWidth[0] = 0.0f;
         s.renderer.showMask = true;
     }},
    {"SixBugs", [](Arrangement& s) { SixBugs(s.model); }},
    {"ShowMaskOneBug", [](Arrangement& s) { s.renderer.showMask = true; }},
    {"ShowMaskNoBug",
     [](Arrangement& s) {
         s.renderer.showMask = true;
         s.model.focusBugCount = 0;
         // Without a focus bug the brush stripes are what gives this mask its structure.
         s.inputs.brush = StripedBrush(s.model);
     }},
    {"ShowMaskSixBugs",
     [](Arrangement& s) {
         s.renderer.showMask = true;
         SixBugs(s.model);
     }},
    {"BoxAndRadial", [](Arrangement& s) { s.model.BlurVersion = 1; }},
    {"BoxAndRadialSixBugs",
     [](Arrangement& s) {
         s.model.BlurVersion = 1;
         s.model.BlurAmount = 0.8f;
         s.model.BlurMotionBlend = 0.7f;
         SixBugs(s.model);
     }},
    {"Brush", [](Arrangement& s) { s.inputs.brush = StripedBrush(s.model); }},
    {"BrushWithoutBug",
     [](Arrangement& s) {
         s.model.focusBugCount = 0;
         s.inputs.brush = StripedBrush(s.model);
     }},
    {"BrushBoxAndRadial",
     [](Arrangement& s) {
         s.model.BlurVersion = 1;
         s.inputs.brush = StripedBrush(s.model);
     }},
    {"SelectionPresentNotFlagged",
     [](Arrangement& s) {
         GiveSelection(s.model, false, false);
         // GiveSelection has just raised the flag. Lowering it leaves a model that holds selection
         // pixels while the flag says there is no selection.
         KVMainDialogModel::m_hasSelectionMask = false;
     }},
    {"SelectionLimits", [](Arrangement& s) { GiveSelection(s.model, false, false); }},
    {"SelectionAsFocusMask", [](Arrangement& s) { GiveSelection(s.model, true, false); }},
    {"SelectionInverted", [](Arrangement& s) { GiveSelection(s.model, true, true); }},
    {"SelectionShowMask",
     [](Arrangement& s) {
         GiveSelection(s.model, false, false);
         s.renderer.showMask = true;
         s.inputs.brush = StripedBrush(s.model);
     }},
    {"VignetteNormal",
     [](Arrangement& s) {
         s.model.VignetteLightness = 0.0f;
         s.model.VignetteMidpoint = 0.3f;
     }},
    {"VignetteOverlay",
     [](Arrangement& s) {
         s.model.VignetteBlendMode = 1;
         s.model.VignetteLightness = 0.9f;
         s.model.VignetteMidpoint = 0.2f;
         GiveSelection(s.model, false, false);
     }},
    {"VignetteFollowsBug",
     [](Arrangement& s) {
         s.model.VignetteFollowsFocusBug = true;
         s.model.VignetteLightness = 0.1f;
         s.model.VignetteMidpoint = 0.1f;
         // The bug is moved off the middle and turned, so a vignette that stayed at the image's
         // centre or ignored the angle would be seen.
         s.model.FocusBugCenter[0] = Vec2{0.3f, 0.4f};
         s.model.ApertureAngle[0] = 0.7f;
     }},
    {"Grain",
     [](Arrangement& s) {
         s.model.GrainNoiseEnabled = true;
         s.model.GrainNoiseAmount = 1.0f;
     }},
    {"GrainOverlayVignette",
     [](Arrangement& s) {
         s.model.GrainNoiseEnabled = true;
         s.model.GrainNoiseAmount = 0.6f;
         s.model.VignetteBlendMode = 1;
         s.model.VignetteLightness = 0.2f;
     }},
    {"BrightnessContrast",
     [](Arrangement& s) {
         s.model.ImageAdjustmentsEnabled = true;
         s.model.ImageBrightness = 30;
         s.model.ImageContrast = -40;
     }},
    {"BrightnessContrastBoxAndRadial",
     [](Arrangement& s) {
         s.model.BlurVersion = 1;
         s.model.ImageAdjustmentsEnabled = true;
         s.model.ImageBrightness = -60;
         s.model.ImageContrast = 50;
     }},
    {"ColourLookup", [](Arrangement& s) { s.model.ApertureOpacity[0] = 0.7f; }},
    {"CheckerboardUnderTransparency", [](Arrangement&) {}, 0, 1},
    {"ShowOriginal",
     [](Arrangement& s) {
         s.renderer.showOriginal = true;
         s.model.VignetteLightness = 0.0f; // not drawn
         // Grain is switched on for the same reason as the vignette above: show original leaves
         // only the original layer visible.
         s.model.GrainNoiseEnabled = true;
     },
     0, 1},
    {"ShowOriginalWithoutCheckerboard",
     [](Arrangement& s) {
         s.renderer.showOriginal = true;
         s.renderer.checkerboard = false;
     },
     0, 1},
    {"Navigator", [](Arrangement& s) { s.renderer.effectLayers = false; }},
};

class CompositorPixelTest : public ::testing::TestWithParam<PixelCase> {
protected:
    // A selection flag left raised by one case would otherwise change the pictures of the tests
    // after it.
    void TearDown() override { KVMainDialogModel::m_hasSelectionMask = false; }

    // As large as the image, so at zoom 1 one framebuffer pixel is one image pixel. As a fixture
    // member it outlives the renderers in the test bodies, whose textures and programs need a
    // current context when they are destroyed.
    GLTestContext gl{kImageWidth, kImageHeight};
};

// 32^3 RGB that swaps red and blue and darkens: far from the identity.
std::vector<uint8_t> SwappingLookup()
{
    std::vector<uint8_t> table(32 * 32 * 32 * 3);
    for (int b = 0; b < 32; ++b)
        for (int g = 0; g < 32; ++g)
            for (int r = 0; r < 32; ++r) {
                // Red runs fastest, then green, then blue, three bytes to an entry. Black (0, 0,
                // 0) becomes (0, 0, 255), and white, at index 32767, becomes (200, 255, 0);
                // reading the axes in another order gives different colours.
                uint8_t* entry = &table[(size_t(b) * 1024 + size_t(g) * 32 + size_t(r)) * 3];
                entry[0] = uint8_t(b * 200 / 31);
                entry[1] = uint8_t(g * 255 / 31);
                entry[2] = uint8_t(255 - r * 255 / 31);
            }
    return table;
}

void ExpectMatchesReference(const KVMainDialogModel& model, const ReferenceInputs& inputs, int tolerance,
                            int edgeBudget)
{
    // Four bytes are read for each pixel, but only the three colour channels are compared.
    const std::vector<uint8_t> pixels = ReadFramebuffer(kImageWidth, kImageHeight);
    const CompositorReference reference(model, inputs, kImageWidth, kImageHeight);
    int beyond = 0;
    int worst = 0;
    std::string first;
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            const std::array<int, 3> expected = reference.Pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                const int difference = std::abs(int(pixels[(size_t(y) * kImageWidth + size_t(x)) * 4 + size_t(c)]) - expected[size_t(c)]);
                worst = std::max(worst, difference);
                if (difference > tolerance) {
                    if (first.empty())
                        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") channel " + std::to_string(c) +
                                ": " + std::to_string(pixels[(size_t(y) * kImageWidth + size_t(x)) * 4 + size_t(c)]) +
                                " for " + std::to_string(expected[size_t(c)]);
                    ++beyond;
                    // One bad channel is enough: a pixel counts once against the edge budget,
                    // however many of its channels are off.
                    break;
                }
            }
        }
    }
    EXPECT_LE(beyond, edgeBudget) << "worst " << worst << ", first " << first;
}

// The rest of the reference's inputs from the model and the renderer, then the comparison with
// one rounding per blended layer.
void ExpectDrawnAsReference(KVMainDialogModel& model, const KVRenderer& renderer, const LumakImageTile* lensBlurred,
                            ReferenceInputs& inputs, int edgeBudget)
{
    // Runs after the frame is drawn. The brush and the colour lookup are already in the inputs
    // when a case uses them; the rest is gathered here.
    ASSERT_TRUE(GatherReferenceInputs(model, renderer, lensBlurred, inputs));
    EXPECT_EQ(inputs.compiledBugs, std::min(model.focusBugCount, 6));
    // Every blended layer is rounded to eight bits in the framebuffer, and the errors add up. A
    // lens-blur case is allowed 1, the same with grain 2, and box and radial with grain would be
    // allowed 3.
    const int blended = 1 + (model.GrainNoiseEnabled ? 1 : 0) + (model.BlurVersion == 1 ? 1 : 0);
    ExpectMatchesReference(model, inputs, blended, edgeBudget);
}

TEST_P(CompositorPixelTest, AgreesWithTheReference)
{
    ASSERT_TRUE(gl.ok());
    const PixelCase& pixelCase = GetParam();
    auto model = NewCompositorModel(pixelCase.extraChannels);
    // Declared ahead of the renderer, which owns the layer that records into it, so the log is
    // still there when the renderer and its layer are destroyed. The model and the view come first
    // for the same reason.
    LensBlurCalls calls;
    RecordingLensBlurLayer* lens = nullptr;
    TestView view(LumakScene(0, 0, kImageWidth, kImageHeight));
    KVRenderer renderer;
    renderer.launchProgress = false;
    renderer.Init(model.get(), &view);
    // Has to be set before Refresh, which is when the layer is made. The renderer owns the layer;
    // the plain pointer is kept to get at its blurred image after the draw.
    renderer.SetLensBlurLayerMaker([&](const KVMainDialogModel*) {
        auto layer = std::make_unique<RecordingLensBlurLayer>(calls);
        lens = layer.get();
        return layer;
    });
    ReferenceInputs inputs;
    Arrangement setup{*model, renderer, inputs};
    pixelCase.arrange(setup);
    std::vector<uint8_t> lookup;
    const bool colourLookup = std::string(pixelCase.name) == "ColourLookup";

    ASSERT_EQ(renderer.Refresh(0), 0);
    if (colourLookup) {
        lookup = SwappingLookup();
        ASSERT_EQ(renderer.SetICCLookUpTable(lookup.data(), GL_RGB, 32), 0);
        // The reference looks colours up in the very table the renderer was given.
        inputs.colourLookup = lookup.data();
    }
    LumakScene scene = view.GetScene();
    // An area the renderer fails to draw then shows the clear colour instead of pixels from an
    // earlier frame.
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(renderer.Draw(scene, GL_NEAREST), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The navigator case builds no lens-blur layer, so the maker never runs and the reference gets
    // a null image.
    if (renderer.effectLayers) {
        ASSERT_NE(lens, nullptr);
    }
    ExpectDrawnAsReference(*model, renderer, renderer.effectLayers ? lens->Blurred() : nullptr, inputs,
                           pixelCase.edgeBudget);
}

INSTANTIATE_TEST_SUITE_P(Terms, CompositorPixelTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

// Lens mode with the product's lens-blur layer. The first frame queues the segments; once the
// workers are idle, the next frame shows the computed level, which must equal the synchronous
// loop's, and the compositing over it must agree with the reference (the highlight boost is part
// of the layer's pixels).
const PixelCase kLensLayerCases[] = {
    {"RoundBug", [](Arrangement&) {}},
    {"SixBugsHighlightBoost",
     [](Arrangement& s) {
         SixBugs(s.model);
         s.model.HiliteEnabled = true;
         s.model.HiliteBoost = 100;
     }},
    {"BrushAndSelection",
     [](Arrangement& s) {
         s.inputs.brush = StripedBrush(s.model);
         GiveSelection(s.model, true, false);
     }},
    {"BrightnessContrast",
     [](Arrangement& s) {
         s.model.ImageAdjustmentsEnabled = true;
         s.model.ImageBrightness = 30;
         s.model.ImageContrast = -40;
     }},
};

// A class of its own gives these cases their own list of parameters while sharing the context and
// the flag reset.
class CompositorLensLayerPixelTest : public CompositorPixelTest {};

TEST_P(CompositorLensLayerPixelTest, TheComputedLevelIsDrawnAsTheReference)
{
    ASSERT_TRUE(gl.ok());
    auto model = NewCompositorModel();
    model->BlurAmount2 = 0.2f;
    TestView view(LumakScene(0, 0, kImageWidth, kImageHeight));
    KVRenderer renderer;
    renderer.launchProgress = false;
    renderer.Init(model.get(), &view);
    ReferenceInputs inputs;
    Arrangement setup{*model, renderer, inputs};
    GetParam().arrange(setup);

    ASSERT_EQ(renderer.Refresh(0), 0);
    // No maker was set, so the renderer must have made its own kind of layer; the cast gives null
    // for any other.
    auto* lens = dynamic_cast<KVShapeBlurTexLayer*>(renderer.LensBlurLayer());
    ASSERT_NE(lens, nullptr);
    LumakScene scene = view.GetScene();
    ASSERT_EQ(renderer.Draw(scene, GL_NEAREST), 0);
    // The workers fill the level in the background. Drawing again before they are done could show
    // a mixture of blurred and unblurred segments.
    KVShapeBlurThread::WaitUntilIdle();
    ASSERT_EQ(lens->CheckLevelComputed(0), 0);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(renderer.Draw(scene, GL_NEAREST), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    KVShapeBlurImageTile* level = lens->BlurMipMap()->ExistingLevel(0);
    ASSERT_NE(level, nullptr);
    // Guards against an empty success: a level equal to its source could agree with the later
    // comparisons although no blur had run.
    ASSERT_NE(Pixels(*level), Pixels(*level->Source())) << "nothing blurred";
    ExpectLevelAsTheSynchronousLoop(*lens, *level);
    ExpectDrawnAsReference(*model, renderer, level, inputs, 0);
}

INSTANTIATE_TEST_SUITE_P(LensLayer, CompositorLensLayerPixelTest, ::testing::ValuesIn(kLensLayerCases),
                         [](const ::testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

// Only the model varies between these cases; show mask is switched on for all of them in the loop.
struct MaskCase {
    const char* name;
    std::function<void(KVMainDialogModel&)> arrange;
};

// Show mask draws the focus mask at pixel centres, the layer's MaskValue at pixel corners: each
// drawn byte lies within one of the range of the four corners around it.
TEST_F(CompositorPixelTest, ShowMaskAgreesWithTheLensBlurLayersMaskHalfAPixelApart)
{
    // The fixture takes parameters, but a plain TEST_F has none, so this body must not call
    // GetParam.
    ASSERT_TRUE(gl.ok());
    const MaskCase cases[] = {
        {"round", [](KVMainDialogModel&) {}},
        {"planar",
         [](KVMainDialogModel& m) {
             m.ApertureShape[0] = 1;
             m.ApertureWidth[0] = 0.3f;
             m.ApertureFeather[0] = 0.1f;
             m.ApertureAngle[0] = 0.5f;
         }},
        {"feather 0", [](KVMainDialogModel& m) { m.ApertureFeather[0] = 0.0f; }},
        {"opacity", [](KVMainDialogModel& m) { m.ApertureOpacity[0] = 0.4f; }},
        {"tilt",
         [](KVMainDialogModel& m) {
             m.ApertureAngle[0] = -0.8f;
             m.ApertureTiltVector[0] = Vec2{80, -50};
             m.FocusBugCenter[0] = Vec2{0.4f, 0.6f};
         }},
        {"no bug", [](KVMainDialogModel& m) { m.focusBugCount = 0; }},
        {"six bugs", [](KVMainDialogModel& m) { SixBugs(m); }},
    };
    for (const MaskCase& maskCase : cases) {
        // Each round has its own model, view and renderer on the shared context; the trace puts
        // the case's name into any failure.
        SCOPED_TRACE(maskCase.name);
        auto model = NewCompositorModel();
        maskCase.arrange(*model);
        TestView view(LumakScene(0, 0, kImageWidth, kImageHeight));
        KVRenderer renderer;
        renderer.launchProgress = false;
        renderer.showMask = true;
        renderer.Init(model.get(), &view);
        ASSERT_EQ(renderer.Refresh(0), 0);
        LumakScene scene = view.GetScene();
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(renderer.Draw(scene, GL_NEAREST), 0);
        const std::vector<uint8_t> pixels = ReadFramebuffer(kImageWidth, kImageHeight);

        auto* lens = dynamic_cast<KVShapeBlurTexLayer*>(renderer.LensBlurLayer());
        ASSERT_NE(lens, nullptr);
        KVFocusMaskParams params = lens->MaskParameters();
        EXPECT_EQ(params.count, model->focusBugCount);
        // MaskValue is asked about full-size pixels, so the copied parameters get the size of the
        // whole image.
        params.imageSize = Vec2{float(kImageWidth), float(kImageHeight)};
        int beyond = 0;
        std::string first;
        for (int y = 0; y < kImageHeight; ++y) {
            for (int x = 0; x < kImageWidth; ++x) {
                // Starting at the opposite ends lets the first corner replace both values.
                int low = 255, high = 0;
                for (int corner = 0; corner < 4; ++corner) {
                    // corner % 2 steps to the right and corner / 2 steps down: (x, y), (x + 1, y),
                    // (x, y + 1), (x + 1, y + 1). At the last column and row this asks for x = 300
                    // and y = 200, one past the last pixel.
                    const int value = KVShapeBlurTexLayer::MaskValue(params, x + corner % 2, y + corner / 2);
                    low = std::min(low, value);
                    high = std::max(high, value);
                }
                const int drawn = pixels[(size_t(y) * kImageWidth + size_t(x)) * 4];
                // The extra one on each side allows for rounding to a byte. With corners of 100,
                // 102, 101 and 104, a drawn value from 99 to 105 is accepted.
                if (drawn < low - 1 || drawn > high + 1) {
                    if (first.empty())
                        first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(drawn) +
                                " outside " + std::to_string(low) + ".." + std::to_string(high);
                    ++beyond;
                }
            }
        }
        EXPECT_EQ(beyond, 0) << "first " << first;
    }
}

} // namespace
