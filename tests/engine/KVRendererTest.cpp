// The compositor's stack, programs, lookup and lens-blur layer calls; its pixels are in
// KVRendererPixelTest.cpp.

#include "engine/KVRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "CompositorFixture.h"
#include "GLTestContext.h"
#include "TexLayerFixtures.h"
#include "engine/KVErrorAlert.h"
#include "engine/KVShapeBlurThread.h"
#include "engine/LumakImageUtils.h"
#include "shared/KVFilterBuild.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

using namespace kvtest;

const auto* const kBundle = testing::AddGlobalTestEnvironment(new CompositorBundle);

// Expected messages are looked up by key, just as the shown ones are, so the comparisons do not
// depend on the wording or the language.
std::string Text(const char* key)
{
    return KVStringUtils::GetUTF8(key);
}

// Stands in for the alert window: it notes the code and answers at once, so a test never waits for
// a click.
class RecordingAlert : public KVErrorAlert {
public:
    int DoAlert(long code) override
    {
        codes.push_back(code);
        return 1;
    }
    std::vector<long> codes;
};

// A compositor whose slot text 5 does not compile, and whose blurs may be made to fail.
class TestRenderer : public KVRenderer {
public:
    bool brokenSixthSlot = false;
    int blurFailure = 0;
    int blursApplied = 0;

protected:
    // An undeclared name makes the shader compiler reject the sixth slot. Only the real text is
    // spoiled, so programs for five bugs or fewer still build while the failure for six can be
    // provoked.
    const char* FocusBugSlotText(int slot, bool real) const override
    {
        if (brokenSixthSlot && real && slot == 5)
            return "float _MaskValue5() { return undeclared; }\n";
        return KVRenderer::FocusBugSlotText(slot, real);
    }
    int ApplyBlur(bool boxBlur) override
    {
        // Counted before the failure is decided, so a failed attempt counts too. A set failure
        // replaces the real blur completely.
        ++blursApplied;
        return blurFailure != 0 ? blurFailure : KVRenderer::ApplyBlur(boxBlur);
    }
};

class CompositorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a context.
        ASSERT_TRUE(gl.ok());
        LumakErrors::ClearErrorLog();
        // The windows are replaced before a renderer exists, so nothing in a test can open a real
        // one.
        KVRenderProgress::Install(&progressWindow);
        KVErrorAlert::Install(&alert);
        model = NewCompositorModel();
        renderer = std::make_unique<TestRenderer>();
        renderer->Init(model.get(), &view);
        renderer->SetLensBlurLayerMaker([this](const KVMainDialogModel*) {
            ++layersMade;
            auto layer = std::make_unique<RecordingLensBlurLayer>(calls);
            return layer;
        });
    }
    void TearDown() override
    {
        // The renderer goes first, while the context, the model and the view it was given are
        // still alive and the replaced windows are still installed.
        renderer.reset();
        KVRenderProgress::Install(nullptr);
        KVErrorAlert::Install(nullptr);
    }

    std::vector<int> Ids() const
    {
        // The ids in the order of the stack, from the topmost layer down.
        std::vector<int> ids;
        for (LumakTexLayer* layer : renderer->GetLayers())
            ids.push_back(layer->GetID());
        return ids;
    }

    void DrawOnce()
    {
        LumakScene scene = view.GetScene();
        ASSERT_EQ(renderer->Draw(scene, GL_NEAREST), 0);
    }

    // Members are destroyed from the last to the first, so the context must be declared before
    // everything that holds textures or programs.
    GLTestContext gl{kImageWidth, kImageHeight};
    ProgressLog progress;
    RecordingProgress progressWindow{progress};
    RecordingAlert alert;
    TestView view{LumakScene(0, 0, kImageWidth, kImageHeight)};
    std::unique_ptr<KVMainDialogModel> model;
    LensBlurCalls calls;
    int layersMade = 0;
    std::unique_ptr<TestRenderer> renderer;
};

TEST_F(CompositorTest, FirstRefreshBuildsTheStackInOrderWithItsProgressMessages)
{
    // Version 2 puts the box and radial blurs off until they are needed, while version 1 makes
    // them during the first Refresh, which is why only it expects the two blur messages.
    for (const int version : {2, 1}) {
        SCOPED_TRACE(version);
        progress.calls.clear();
        model = NewCompositorModel();
        model->BlurVersion = version;
        renderer = std::make_unique<TestRenderer>();
        renderer->Init(model.get(), &view);
        renderer->SetLensBlurLayerMaker([this](const KVMainDialogModel*) { return std::make_unique<RecordingLensBlurLayer>(calls); });

        ASSERT_EQ(renderer->Refresh(0), 0);
        // All six layers are built in either mode, including those the mode does not show, so
        // switching modes later needs no new layers.
        EXPECT_EQ(Ids(), (std::vector<int>{4, 5, 6, 7, 8, 9}));
        std::vector<std::string> expected{"Show", Text("(STR_CACHING_CURRENT_LAYER)")};
        if (version == 1)
            expected.push_back(Text("(STR_GENERATING_BLUR_LAYER)"));
        if (version == 1)
            expected.push_back(Text("(STR_GENERATING_RADIAL_BLUR_LAYER)"));
        for (const char* step : {"(STR_GENERATING_FILM_GRAIN_LAYER)", "(STR_GENERATING_VIGNETTE_LAYER)",
                                 "(STR_FINISHING_STARTUP_TASKS)"})
            expected.push_back(Text(step));
        expected.push_back("Hide");
        EXPECT_EQ(progress.calls, expected);
        EXPECT_EQ(renderer->BoxAndRadialBlurred(), version == 1);
        EXPECT_EQ(renderer->LensBlurLayer(), renderer->FindLayer(8));
        EXPECT_FALSE(renderer->LayersToBuild());
        EXPECT_NE(renderer->BrightnessContrastTexture(), 0u);
        // Held by the model, the compositor and the brush texture; the compositor gives back both.
        LumakPSImageCache* brush = renderer->BrushMask();
        EXPECT_EQ(brush->refCount, 3u);
        // The pointer stays valid after this because the model still holds its reference.
        renderer.reset();
        EXPECT_EQ(brush->refCount, 1u);
    }
}

// A model that hands over the host's merged layers, as the automation plug-in's descriptor does.
class SurroundedModel : public KVMainDialogModel {
public:
    using KVMainDialogModel::KVMainDialogModel;
    // The model keeps ownership of both images. GetSurroundingLayers hands out the pointers
    // without adding a reference, so the renderer has to be finished with them before the model
    // goes.
    ~SurroundedModel() override
    {
        LumakPSImageCache::Release(above);
        LumakPSImageCache::Release(below);
    }
    int GetSurroundingLayers(LumakPSImageCache*& outAbove, LumakPSImageCache*& outBelow) override
    {
        outAbove = above;
        outBelow = below;
        // The pointers are set even when a failure is returned, so a caller that ignored the
        // result would find images to use.
        return failure;
    }
    LumakPSImageCache* above = nullptr;
    LumakPSImageCache* below = nullptr;
    int failure = 0;
};

TEST_F(CompositorTest, TheEditorsBuildPutsTheHostsLayersAroundTheImageInBothCompositors)
{
    const KVFilterBuild& editPlugin = KVFilterBuild::Current();
    KVFilterBuild editor = editPlugin;
    // The only difference between the two builds compared here.
    editor.addsSurroundingLayers = true;
    struct Row {
        bool editorBuild;
        bool above;
        bool below;
        int failure;
        bool effectLayers;
        std::vector<int> ids;
    };
    // Layer 0 holds the image from above and comes first, layer 1 the one from below and comes
    // last, with the usual stack between them. Without effect layers that stack is only 9. A
    // failure leaves no layer at all, not even the original, and the build without surrounding
    // layers ignores the images.
    const Row rows[] = {
        {true, true, true, 0, true, {0, 4, 5, 6, 7, 8, 9, 1}},
        {true, true, true, 0, false, {0, 9, 1}},
        {true, true, false, 0, false, {0, 9}},
        {true, false, true, 0, false, {9, 1}},
        {true, false, false, 0, false, {9}},
        {true, true, true, kLumakErrUnavailable, false, {}},
        {false, true, true, 0, false, {9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.editorBuild << row.above << row.below << row.failure << row.effectLayers);
        KVFilterBuild::Install(row.editorBuild ? editor : editPlugin);
        progress.calls.clear();
        auto surrounded = NewCompositorModel<SurroundedModel>();
        surrounded->above = row.above ? NewGreyCache(kImageWidth, kImageHeight, 250) : nullptr;
        surrounded->below = row.below ? NewGreyCache(kImageWidth, kImageHeight, 5) : nullptr;
        surrounded->failure = row.failure;
        renderer = std::make_unique<TestRenderer>();
        renderer->effectLayers = row.effectLayers;
        renderer->Init(surrounded.get(), &view);
        renderer->SetLensBlurLayerMaker([this](const KVMainDialogModel*) { return std::make_unique<RecordingLensBlurLayer>(calls); });
        EXPECT_EQ(renderer->Refresh(0), row.failure);
        EXPECT_EQ(Ids(), row.ids);
        // Makes sure the second entry exists before it is read: the first message tells whether
        // the surrounding layers were asked for ahead of the original.
        ASSERT_GE(progress.calls.size(), 2u);
        if (row.editorBuild) {
            EXPECT_EQ(progress.calls[1], Text("(STR_GENERATING_COMPOSITE_LAYERS)"));
        } else {
            EXPECT_EQ(progress.calls[1], Text("(STR_CACHING_CURRENT_LAYER)"));
        }
        // The renderer is a fixture member, but its model ends with this round, so it must be let
        // go first.
        renderer.reset();
        // A failed Refresh leaves the window up; hiding it keeps one row from affecting the next.
        progressWindow.Hide();
    }
    KVFilterBuild::Install(editPlugin);
}

TEST_F(CompositorTest, TheNavigatorHoldsOnlyTheOriginalAndShowsNoProgress)
{
    renderer->effectLayers = false;
    renderer->launchProgress = false;
    // Without effect layers the first Refresh stops at the original, so the lens-blur maker is
    // never called.
    ASSERT_EQ(renderer->Refresh(0), 0);
    EXPECT_EQ(Ids(), (std::vector<int>{9}));
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_EQ(layersMade, 0);
    DrawOnce();
    EXPECT_TRUE(renderer->FindLayer(9)->IsVisible());
}

TEST_F(CompositorTest, AFailedBuildKeepsWhatItMadeAndIsNotTriedAgain)
{
    // With no maker the lens-blur layer cannot be made, which Refresh reports as out of memory.
    // The original was built before it and stays.
    renderer->SetLensBlurLayerMaker(nullptr);
    EXPECT_EQ(renderer->Refresh(0), kLumakErrOutOfMemory);
    EXPECT_EQ(Ids(), (std::vector<int>{9}));
    EXPECT_TRUE(progressWindow.IsShown()); // the caller hides it when it shows the failure
    // The second call succeeds without adding layers: a failed build counts as done, so an
    // ordinary refresh does not repeat the failure.
    EXPECT_EQ(renderer->Refresh(0), 0);
    EXPECT_EQ(Ids(), (std::vector<int>{9}));
}

TEST_F(CompositorTest, DrawSetsVisibilityAndOpacityFromTheModel)
{
    struct Row {
        const char* mode;
        int version;
        bool grain;
        bool showOriginal;
        std::vector<int> visible;
        float boxOpacity;
        float radialOpacity;
    };
    // In box and radial mode the box layer takes BlurAmount, 0.3, and the radial one that times
    // BlurMotionBlend, 0.3 * 0.5 = 0.15. In lens mode the box layer takes BlurAmount2, 0.6, and
    // the radial one 0. Show original leaves only layer 9 visible.
    const Row rows[] = {
        {"lens", 2, false, false, {4, 8, 9}, 0.6f, 0.0f},
        {"lens with grain", 2, true, false, {4, 5, 8, 9}, 0.6f, 0.0f},
        {"box and radial", 1, true, false, {4, 5, 6, 7, 9}, 0.3f, 0.15f},
        {"show original", 1, true, true, {9}, 0.3f, 0.15f},
    };
    model->BlurAmount = 0.3f;
    model->BlurAmount2 = 0.6f;
    model->BlurMotionBlend = 0.5f;
    ASSERT_EQ(renderer->Refresh(0), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // The model changes between draws with no Refresh, so Draw itself has to read the mode and
        // the amounts.
        model->BlurVersion = row.version;
        model->GrainNoiseEnabled = row.grain;
        renderer->showOriginal = row.showOriginal;
        // A value no row expects, so an opacity that Draw did not set cannot pass as the right
        // one.
        renderer->FindLayer(7)->SetOpacity(0.9f);
        renderer->FindLayer(6)->SetOpacity(0.9f);
        DrawOnce();
        std::vector<int> visible;
        for (LumakTexLayer* layer : renderer->GetLayers())
            if (layer->IsVisible())
                visible.push_back(layer->GetID());
        EXPECT_EQ(visible, row.visible);
        // While the original is shown the hidden layers' opacities do not matter and are not
        // checked.
        if (!row.showOriginal) {
            EXPECT_FLOAT_EQ(renderer->FindLayer(7)->GetOpacity(), row.boxOpacity);
            EXPECT_FLOAT_EQ(renderer->FindLayer(6)->GetOpacity(), row.radialOpacity);
        }
        EXPECT_FLOAT_EQ(renderer->FindLayer(9)->GetOpacity(), 1.0f);
    }
}

TEST_F(CompositorTest, TheFirstDrawInBoxAndRadialModeBlursOnceAndAlertsOnFailure)
{
    struct Row {
        int failure;
        std::vector<long> alerts;
        int blurs;
    };
    // A success runs two blurs, box and then radial. A failed box blur ends it after one, with a
    // single alert: out of memory shows as 16108, while 1005 shows as itself.
    for (const Row& row : {Row{0, {}, 2}, Row{kLumakErrOutOfMemory, {16108}, 1}, Row{1005, {1005}, 1}}) {
        SCOPED_TRACE(row.failure);
        alert.codes.clear();
        progress.calls.clear();
        renderer = std::make_unique<TestRenderer>();
        renderer->Init(model.get(), &view);
        renderer->SetLensBlurLayerMaker([this](const KVMainDialogModel*) { return std::make_unique<RecordingLensBlurLayer>(calls); });
        ASSERT_EQ(renderer->Refresh(0), 0);
        EXPECT_FALSE(renderer->BoxAndRadialBlurred());
        // Drops the messages of the launch, leaving only those of the blurs to compare.
        progress.calls.clear();
        DrawOnce();
        EXPECT_EQ(renderer->blursApplied, 0);

        model->BlurVersion = 1;
        renderer->blurFailure = row.failure;
        // Drawn twice to show that the work is done once. After a failure the blurs still count as
        // made, so the second draw neither tries again nor repeats the alert.
        DrawOnce();
        DrawOnce();
        EXPECT_TRUE(renderer->BoxAndRadialBlurred());
        EXPECT_EQ(renderer->blursApplied, row.blurs);
        EXPECT_EQ(alert.codes, row.alerts);
        // The first message is set before the window appears, so it never comes up with an old
        // text. The sequence is the same when the box blur fails, and the window is hidden in
        // either case.
        EXPECT_EQ(progress.calls, (std::vector<std::string>{Text("(STR_GENERATING_BLUR_LAYER)"), "Show",
                                                             Text("(STR_GENERATING_RADIAL_BLUR_LAYER)"), "Hide"}));
        // The model is shared by the rows; left at version 1, the next Refresh would blur at once
        // and the draw would have nothing to do.
        model->BlurVersion = 2;
    }
}

// The launch progress window as the panes meet it: while it comes up the window system's events
// go through, a pane's pending redraw among them.
class PaintingProgress : public RecordingProgress {
public:
    using RecordingProgress::RecordingProgress;
    // Painting comes before the base call, so the renderer is drawn again from inside its own
    // Refresh or Draw. paint must be set before the window is shown, since calling an empty
    // std::function throws.
    int Show() override
    {
        ++paints;
        paint();
        return RecordingProgress::Show();
    }
    std::function<void()> paint;
    int paints = 0;
};

// Draws one cleared frame and returns its bytes. A zoom of 0.5 takes the images from level 1
// rather than level 0, so reduced levels are compared as well.
std::vector<uint8_t> Picture(KVRenderer& renderer, float zoom)
{
    LumakScene scene(0, 0, kImageWidth, kImageHeight, zoom, zoom);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(renderer.Draw(scene, GL_NEAREST), 0);
    return ReadFramebuffer(kImageWidth, kImageHeight);
}

// Whatever a pane drew while the box and radial blurs were still to come, the next picture shows
// the blurred images: the picture of a compositor that never drew them unblurred.
TEST_F(CompositorTest, BoxAndRadialLayersShowTheBlurredImagesWhateverDrewBeforeTheBlurs)
{
    struct Order {
        const char* name;
        int firstVersion;
        float zoom;
    };
    for (const Order& order : {Order{"switched from the lens blur, at 1:1", 2, 1.0f},
                               Order{"switched from the lens blur, zoomed out", 2, 0.5f},
                               Order{"opened in box and radial", 1, 1.0f}}) {
        SCOPED_TRACE(order.name);
        auto undisturbedModel = NewCompositorModel();
        undisturbedModel->BlurVersion = 1;
        TestRenderer undisturbed;
        // No launch window means no painting in the middle of the build, so this renderer has
        // blurred before it first draws.
        undisturbed.launchProgress = false;
        undisturbed.Init(undisturbedModel.get(), &view);
        undisturbed.SetLensBlurLayerMaker([this](const KVMainDialogModel*) { return std::make_unique<RecordingLensBlurLayer>(calls); });
        ASSERT_EQ(undisturbed.Refresh(0), 0);
        const std::vector<uint8_t> expected = Picture(undisturbed, order.zoom);

        alert.codes.clear();
        auto disturbedModel = NewCompositorModel();
        disturbedModel->BlurVersion = order.firstVersion;
        TestRenderer disturbed;
        disturbed.Init(disturbedModel.get(), &view);
        disturbed.SetLensBlurLayerMaker([this](const KVMainDialogModel*) { return std::make_unique<RecordingLensBlurLayer>(calls); });
        PaintingProgress painting{progress};
        // Draws the very renderer that is busy, as a pane's pending redraw would, at the zoom
        // compared later.
        painting.paint = [&] { Picture(disturbed, order.zoom); };
        KVRenderProgress::Install(&painting);
        ASSERT_EQ(disturbed.Refresh(0), 0);
        // Starting in lens mode, one full frame is drawn with unblurred box and radial layers
        // behind it; the switch then leaves the blurs to the next draw. Starting in version 1, the
        // disturbance comes from the window shown during Refresh alone.
        if (order.firstVersion != 1) {
            Picture(disturbed, order.zoom);
            disturbedModel->BlurVersion = 1;
        }
        const std::vector<uint8_t> shown = Picture(disturbed, order.zoom);
        // The painting window ends with this round, so the fixture's window is put back before the
        // pointer goes stale.
        KVRenderProgress::Install(&progressWindow);
        EXPECT_GT(painting.paints, 0);
        // One box and one radial blur: the draws made from inside the window must not start a
        // second pair.
        EXPECT_EQ(disturbed.blursApplied, 2);
        EXPECT_EQ(alert.codes, std::vector<long>{});
        EXPECT_EQ(shown, expected) << "the preview shows what the layers took before the blurs";
    }
}

TEST(KVErrorAlertTest, EngineResultsShowTheirAlert)
{
    RecordingAlert alert;
    KVErrorAlert::Install(&alert);
    for (const int code : {0, -128, 1002, -108, 1005, kLumakErrParam})
        KVErrorAlert::ShowForLumakErr(code);
    KVErrorAlert::Install(nullptr);
    // Six codes go in and four alerts come out. 0 and -128 show nothing, 1002 and -108 share the
    // out of memory alert 16108, and the last two are passed on unchanged.
    EXPECT_EQ(alert.codes, (std::vector<long>{16108, 16108, 1005, kLumakErrParam}));
}

std::vector<uint8_t> ReadLookupTexture(unsigned texture)
{
    std::vector<uint8_t> values(1024);
    // Uses unit 3, the one the lookup's sampler reads, and goes back to unit 0 so that later binds
    // in a test land where they expect.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_1D, texture);
    glGetTexImage(GL_TEXTURE_1D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, values.data());
    glBindTexture(GL_TEXTURE_1D, 0);
    glActiveTexture(GL_TEXTURE0);
    return values;
}

TEST_F(CompositorTest, TheBrightnessContrastLookupIsRebuiltOnlyWhenThePairChanges)
{
    ASSERT_EQ(renderer->Refresh(0), 0);
    uint8_t identity[1024];
    KVRenderer::MakeBrightnessContrastTable(0, 0, identity);
    EXPECT_EQ(ReadLookupTexture(renderer->BrightnessContrastTexture()), std::vector<uint8_t>(identity, identity + 1024));
    for (int i = 0; i < 1024; ++i)
        EXPECT_EQ(identity[i], int(float(i) / 1023.0f * 255.0f + 0.5f));

    model->ImageAdjustmentsEnabled = true;
    model->ImageBrightness = 20;
    model->ImageContrast = -35;
    ASSERT_EQ(renderer->Refresh(0), 0);
    std::vector<uint8_t> expected(1024);
    for (int i = 0; i < 1024; ++i)
        expected[size_t(i)] = uint8_t(LumakImageUtils::BrightnessContrast(float(i) / 1023.0f, 0.2f, -0.35f) * 255.0f + 0.5f);
    EXPECT_EQ(ReadLookupTexture(renderer->BrightnessContrastTexture()), expected);

    // Overwritten behind the compositor's back: an unchanged pair leaves it.
    const std::vector<uint8_t> marker(1024, 7);
    glBindTexture(GL_TEXTURE_1D, renderer->BrightnessContrastTexture());
    glTexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE, 1024, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, marker.data());
    glBindTexture(GL_TEXTURE_1D, 0);
    ASSERT_EQ(renderer->Refresh(0), 0);
    EXPECT_EQ(ReadLookupTexture(renderer->BrightnessContrastTexture()), marker);
    // Switching the adjustments off counts as changing the pair to 0 and 0 although the model
    // keeps 20 and -35, so the identity is uploaded over the marker.
    model->ImageAdjustmentsEnabled = false;
    ASSERT_EQ(renderer->Refresh(0), 0);
    EXPECT_EQ(ReadLookupTexture(renderer->BrightnessContrastTexture()), std::vector<uint8_t>(identity, identity + 1024));
}

TEST(KVRendererLookupTest, DarkestBrightnessKeepsWhiteWhite)
{
    // These contrasts took the curve's root of a slightly negative number at x = 1.
    for (const float contrast : {-0.99f, -0.9f, -0.86f, -0.75f, 0.0f, 0.5f}) {
        uint8_t table[1024];
        KVRenderer::MakeBrightnessContrastTable(-1.0f, contrast, table);
        EXPECT_EQ(table[1023], 255) << contrast;
        EXPECT_EQ(table[0], 0) << contrast;
        // Asked of the curve directly, because turning NaN into a byte has no defined result and
        // the table might hide it.
        EXPECT_FALSE(std::isnan(LumakImageUtils::BrightnessContrast(1.0f, -1.0f, contrast))) << contrast;
    }
}

TEST_F(CompositorTest, FocusBugProgramsBuildForEveryCountAndFallBackWhenOneFails)
{
    model->focusBugCount = 0;
    ASSERT_EQ(renderer->Refresh(0), 0);
    // Built at the first refresh even without a focus bug.
    const KVRenderer::Programs& programs = renderer->GetPrograms();
    for (const unsigned program : {programs.grain, programs.main, programs.lensBlur, programs.showMask, programs.vignette,
                                   programs.origImage, programs.defaultProgram, programs.autoBrush})
        EXPECT_TRUE(glIsProgram(program));
    for (int n = 0; n <= 6; ++n) {
        // The answer is the number of bugs the programs were really built for, which is the number
        // asked for as long as every slot compiles.
        EXPECT_EQ(renderer->SetFocusBugCount(n), n);
        EXPECT_EQ(renderer->RequestedFocusBugCount(), n);
    }
    renderer->brokenSixthSlot = true;
    // The broken text belongs to slot 5, which five bugs do not use. Asking for six fails to build
    // and falls back to five.
    EXPECT_EQ(renderer->SetFocusBugCount(5), 5);
    EXPECT_EQ(renderer->SetFocusBugCount(6), 5);
    model->focusBugCount = 4;
    ASSERT_EQ(renderer->Refresh(0), 0);
    EXPECT_EQ(renderer->CompiledFocusBugCount(), 4);
    model->focusBugCount = 6;
    ASSERT_EQ(renderer->Refresh(0), 0);
    EXPECT_EQ(renderer->CompiledFocusBugCount(), 5);
    // The wanted count is kept apart from the compiled one: the model still has six bugs while the
    // programs draw five.
    EXPECT_EQ(renderer->RequestedFocusBugCount(), 6);
}

int SamplerUnit(unsigned program, const char* name)
{
    // An unknown uniform has location -1, and asking for its value leaves unit untouched, so -1
    // comes back and matches no texture unit.
    GLint unit = -1;
    glGetUniformiv(program, glGetUniformLocation(program, name), &unit);
    return unit;
}

TEST_F(CompositorTest, WithoutFocusBugsEveryUniformIsStillSetAndTheLayerGetsTheEmptyList)
{
    ASSERT_EQ(renderer->Refresh(0), 0);
    ASSERT_FALSE(calls.parameters.empty());
    EXPECT_EQ(calls.parameters.back().count, 1);

    model->focusBugCount = 0;
    ASSERT_EQ(renderer->Refresh(0), 0);
    EXPECT_EQ(calls.parameters.back().count, 0);
    const KVRenderer::Programs& programs = renderer->GetPrograms();
    for (const unsigned program : {programs.main, programs.lensBlur, programs.showMask, programs.grain}) {
        // A sampler that was never set reads unit 0, so these numbers show that the uniforms are
        // set even when there is no bug to draw.
        EXPECT_EQ(SamplerUnit(program, "u_brushMaskSampler"), 4);
        EXPECT_EQ(SamplerUnit(program, "u_selectionMaskSampler"), 2);
    }
    EXPECT_EQ(SamplerUnit(programs.main, "u_brightnessContrastLUTSampler"), 3);

    // Cleared just before the draws, so any line in the log comes from drawing without bugs, first
    // the normal picture and then the mask.
    LumakErrors::ClearErrorLog();
    DrawOnce();
    renderer->showMask = true;
    DrawOnce();
    EXPECT_EQ(kvtest::ReadFileText(LumakErrors::LogPath()), "");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CompositorTest, TheLensBlurLayerGetsItsInvalidationsAndWholeParameterCopies)
{
    ASSERT_EQ(renderer->Refresh(0), 0);
    EXPECT_EQ(calls.attached, 1);
    EXPECT_TRUE(calls.invalidations.empty());
    EXPECT_EQ(calls.blurTableInvalidations, 0);
    const size_t copies = calls.parameters.size();
    EXPECT_EQ(copies, 1u); // the same values again are not copied

    // Each bit is set in two of the three calls, so each kind of invalidation is expected twice.
    // Neither bit alone makes the renderer copy unchanged parameters.
    ASSERT_EQ(renderer->Refresh(KVRenderer::kRefreshLensBlur), 0);
    ASSERT_EQ(renderer->Refresh(KVRenderer::kRefreshBlurTable), 0);
    ASSERT_EQ(renderer->Refresh(KVRenderer::kRefreshBlurTable | KVRenderer::kRefreshLensBlur), 0);
    EXPECT_EQ(calls.invalidations, (std::vector<std::vector<int>>{{-1, -1, -1}, {-1, -1, -1}}));
    EXPECT_EQ(calls.blurTableInvalidations, 2);
    EXPECT_EQ(calls.parameters.size(), copies);

    model->ApertureWidth[0] = 0.7f;
    model->ApertureAngle[0] = 0.25f;
    ASSERT_EQ(renderer->Refresh(0), 0);
    ASSERT_EQ(calls.parameters.size(), copies + 1);
    // Refers into the recorded list, so it must not be used after a later draw appends to that
    // list.
    const KVFocusMaskParams& copied = calls.parameters.back();
    // The parameters hold one over the squared width, here 1 / 0.49 or about 2.04, and the cosine
    // of the angle, not the model's own values.
    EXPECT_FLOAT_EQ(copied.eccentricity[0].x, 1.0f / (0.7f * 0.7f));
    EXPECT_FLOAT_EQ(copied.cosAngle[0], std::cos(0.25f));

    DrawOnce();
    // The image size is filled in by Draw, because it depends on the level the scene's zoom
    // selects.
    EXPECT_EQ(calls.parameters.back().imageSize, (Vec2{float(kImageWidth), float(kImageHeight)}));
    // At half size the image is drawn from level 1: the size in its pixels.
    LumakScene half(0, 0, kImageWidth, kImageHeight, 0.5f, 0.5f);
    ASSERT_EQ(renderer->Draw(half, GL_LINEAR), 0);
    EXPECT_EQ(calls.parameters.back().imageSize, (Vec2{150, 100}));
}

TEST_F(CompositorTest, RefreshWithTheBrushBitReattachesANewBrushMaskOnceUnderTheLock)
{
    ASSERT_EQ(renderer->Refresh(0), 0);
    // Reports the address of the first row on texture unit 4, or null with nothing attached.
    // Comparing addresses tells which cache is attached even when two hold the same pixels.
    auto attachedRow = [] {
        LumakImageMipMap* mipMap = LumakTexLayer::GetTextureMipMap(GL_TEXTURE4);
        return mipMap ? mipMap->GetImageAtLevel(0)->bits(0) : nullptr;
    };
    uint8_t* const attached = attachedRow();
    // The texture's image uses the brush cache's own memory, so a new cache has to be attached
    // before strokes in it can be seen.
    ASSERT_EQ(attached, renderer->BrushMask()->GetData(0));
    ASSERT_EQ(renderer->Refresh(KVRenderer::kRefreshBrushMask), 0);
    EXPECT_EQ(attachedRow(), attached); // same cache: nothing

    LumakPSImageCache* stroke = nullptr;
    // The model's current brush is now another cache, but the texture keeps the old one until a
    // Refresh with the brush bit.
    ASSERT_EQ(model->NewMaskBrushCache(stroke), 0);
    // A worker holds the lock: the new mask waits for it.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread worker([&] {
        // Held shared, as by a reader; the renderer's exchange of the mask must wait until such a
        // lock is gone.
        std::shared_lock lock(KVShapeBlurThread::sMutex);
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Refresh must not start before the lock is taken, or it could attach the new mask without
    // waiting.
    while (!held)
        std::this_thread::yield();
    // Runs beside the blocked Refresh: it gives the main thread time to reach the lock, checks
    // that the old row is still attached, and only then lets the worker go. Refresh could not
    // return if this were done after it on the main thread.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(attachedRow(), attached);
        release = true;
    });
    ASSERT_EQ(renderer->Refresh(KVRenderer::kRefreshBrushMask), 0);
    // Both threads use variables of this test, so they have to end before it does.
    worker.join();
    releaser.join();
    EXPECT_EQ(attachedRow(), stroke->GetData(0));
    EXPECT_EQ(renderer->BrushMask(), stroke);
}

TEST_F(CompositorTest, UnknownLayersAreRefused)
{
    ASSERT_EQ(renderer->Refresh(0), 0);
    LumakScene scene = view.GetScene();
    // 2 is not the id of a layer in this stack, which runs from 4 to 9. Both calls refuse it, each
    // with its own error code.
    EXPECT_EQ(renderer->DrawLayer(scene, 2, GL_NEAREST), kLumakErrParam);
    EXPECT_EQ(renderer->SetTextureFromImageCache(GL_TEXTURE4, 2, renderer->BrushMask()), kLumakErrBadParameter);
}

} // namespace
