// The controller's set-up, run, playback and Apply step over the real (headless) window: a
// preview whose first refresh or full-size render can be made to fail, a host record whose
// write-back can fail, the test host's descriptor suites, and a script that answers the dialog
// and its alerts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RecordingServices.h"
#include "dialog/DialogNibs.h"
#include "dialog/KVMainDialogController.h"
#include "launch/KVRunMainDialogSteps.h"
#include "dialog/KVMainDialogNibs.h"
#include "engine/CompositorFixture.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "hostbridge/PIUSuites.h"
#include "hosttest/TestHostFixture.h"
#include "launch/KVLaunchProgress.h"
#include "platform/Handle.h"
#include "platform/PreferencesDomain.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIDescriptorParameters.h"
#include "shared/KVPreferences.h"
#include "shared/LumakErrors.h"
#include "shared/LumakFileUtils.h"
#include "support/TestFiles.h"
#include "ui/Modal.h"
#include "ui/TestScript.h"
#include "ui/Timer.h"

namespace kvtest {
namespace {

// The Qt build of this test runs on the X server: its windows are Qt windows.
bool ExpectsQt()
{
#ifdef KV_EXPECT_QT
    return true;
#else
    return false;
#endif
}

// GoogleTest takes ownership of the environment and sets it up before the first test. The constant
// exists so that the registration runs during static initialisation.
const auto* const kBundle = testing::AddGlobalTestEnvironment(new CompositorBundle);

// Told apart from every default, so that the stored persistent values show.
constexpr float kRunBlurAmount = 0.37f;

// The preview, but its first full refresh or its full-size render can fail with a given code.
class FailingPreview : public KVPreviewView {
public:
    // A value of 0 in these fields means no failure; any other value is returned as it is in place
    // of the real call's result.
    int firstRefreshFailure = 0;
    int renderFailure = 0;
    int initFailure = 0;
    // Sizes in the order they were asked for, including a full-size request that then fails.
    std::vector<int> readSizes;

    int Init(KV2GLViewMac* view, LumakScene& scene) override
    {
        // A set failure returns before the base class is reached, so the real view stays
        // uninitialised, as after a set-up that broke off.
        return initFailure ? initFailure : KVPreviewView::Init(view, scene);
    }
    int RefreshFromModel(int code) override
    {
        // The flag is set before the failure is returned, so the failure strikes once per preview
        // object: a second full refresh goes through to the real view. Refreshes with other codes
        // neither fail nor use it up.
        if (code == KVMainDialogController::kRefreshEverything && !refreshed_) {
            refreshed_ = true;
            if (firstRefreshFailure)
                return firstRefreshFailure;
        }
        return KVPreviewView::RefreshFromModel(code);
    }
    int ReadImage(LumakPSImageCache*& cache, int size) override
    {
        // Noted before the failure check, because rows with a failing render still expect to see
        // both requests, 256 and then 0.
        readSizes.push_back(size);
        // A size of 0 or less is the full-size render. The 256 request for the Last Used preview
        // passes even while renderFailure is set.
        if (size <= 0 && renderFailure)
            return renderFailure;
        return KVPreviewView::ReadImage(cache, size);
    }

private:
    bool refreshed_ = false;
};

// Fails the navigator's set-up while the preview's succeeds, which leaves the controller with one
// view already initialised.
class FailingNav : public KVNavView {
public:
    int initFailure = 0;
    int Init(KV2GLViewMac* view, LumakScene& scene) override
    {
        return initFailure ? initFailure : KVNavView::Init(view, scene);
    }
};

// The host's side of the write-back: every tile lands in the host's RGB document, or the host
// refuses.
struct WriteBackHost {
    // Static because advanceState is a plain function pointer without a context argument; one
    // record can therefore be served at a time, the one SetUp stores here.
    static inline FilterRecord* record = nullptr;
    static inline OSErr failure = 0;
    // Tiles granted since the last Reset. A refused call is not counted, so a failing write-back
    // leaves it at 0.
    static inline int tiles = 0;
    static inline int width = 0;
    static inline std::vector<uint8_t> document;

    // Zeroes the document, at three bytes a pixel, so that bytes written later stand out. The
    // failure code is left alone on purpose: the run table sets it before Open, which calls this.
    static void Reset(int documentWidth, int documentHeight)
    {
        tiles = 0;
        width = documentWidth;
        document.assign(static_cast<size_t>(documentWidth) * static_cast<size_t>(documentHeight) * 3, 0);
    }
    // Points outData straight at the first pixel of outRect inside the document, so whatever the
    // caller writes there lands in place without a copy. With a width of 512, top 2 and left 5,
    // the offset is (2 * 512 + 5) * 3 = 3087 bytes. outRect must lie within the size given to
    // Reset, as nothing here checks it.
    static OSErr AdvanceState()
    {
        if (failure)
            return failure;
        ++tiles;
        record->outRowBytes = width * 3;
        record->outData = document.data() +
                          (static_cast<size_t>(record->outRect.top) * static_cast<size_t>(width) +
                           static_cast<size_t>(record->outRect.left)) * 3;
        return 0;
    }
};

// Sends the host's disposal to the same plat::DisposeHandle that the tests call on the descriptor
// handle.
void DisposeHostHandle(Handle handle) { plat::DisposeHandle(handle); }

// SetUp wires the host record and the scripted answers once per test; Open then builds a fresh
// model, controller and pair of views, and may be called repeatedly within a test. Tests set
// failures on the views between Open and Init, because Open replaces the views and Init already
// uses them.
class MainDialogRunTest : public TestHostFixture {
protected:
    void SetUp() override
    {
        // The file goes first and the cache after it, so that a later load finds neither the old
        // values on disk nor in memory.
        std::remove(plat::prefs::DomainFilePath(KVPreferences::kDomain).c_str());
        plat::prefs::ResetCacheForTesting();
        std::string presets;
        GetPresetFolderPath(presets);
        DeleteFolder(presets);
        GetPresetFolderPath(presets);
        // Some tests search the log for an entry or for its absence, so it must hold nothing from
        // an earlier test.
        LumakErrors::ClearErrorLog();
        KVDialogServices::Install(&services);
        // These are static members and keep their values from one test to the next.
        KVMainDialogModel::m_saveMaskAsAlpha = false;
        KVMainDialogModel::m_bShowPreview = true;
        KVMainDialogModel::m_bShowAperture = false;

        handleProcs.disposeProc = DisposeHostHandle;
        parameters.readDescriptorProcs = &readProcs;
        parameters.writeDescriptorProcs = &writeProcs;
        record.handleProcs = &handleProcs;
        record.descriptorParameters = &parameters;
        record.imageMode = plugInModeRGBColor;
        record.planes = 3;
        record.advanceState = WriteBackHost::AdvanceState;
        WriteBackHost::record = &record;
        // Static as well: a refusal set by an earlier test would otherwise still apply.
        WriteBackHost::failure = 0;

        // The lambda reads `apply` when the dialog opens, so a test may set it at any time before
        // the run.
        script.Always(KVMainDialogNibs::kMainDialog, [this](ui::Window& window) { AnswerDialog(window); });
        // Keeps the code shown in each alert, in order, and then closes the alert so that its
        // modal loop ends.
        script.Always(DialogNibs::kErrorDialog, [this](ui::Window& window) {
            alerts.push_back(window.Outlet("m_errorCodeTextField")->Text());
            window.Outlet("_ok")->UserClick();
        });
    }
    void TearDown() override
    {
        // The controller holds a raw pointer to the model, so it has to go first.
        controller.reset();
        model.reset();
        // A descriptor left by a run or by a test belongs to the fixture, which frees it here.
        if (parameters.descriptor)
            plat::DisposeHandle(parameters.descriptor);
        parameters.descriptor = nullptr;
        KVMainDialogModel::m_saveMaskAsAlpha = false;
        // The services are a member of this fixture and must not stay installed once it is
        // destroyed.
        KVDialogServices::Install(nullptr);
        TestHostFixture::TearDown();
    }

    // A model over a pattern image of width x height, with the host record, and a controller
    // for it with the failing views.
    void Open(int width = kImageWidth, int height = kImageHeight)
    {
        // The previous controller still points at the previous model, which the next line
        // destroys.
        controller.reset();
        model = NewCompositorModel(0, width, height);
        model->filterRecord = &record;
        model->BlurAmount = kRunBlurAmount;
        WriteBackHost::Reset(width, height);
        auto previewView = std::make_unique<FailingPreview>();
        auto navView = std::make_unique<FailingNav>();
        // Borrowed pointers, taken before ownership moves into the controller. They dangle after
        // controller.reset(), so results such as readSizes must be read before it.
        preview = previewView.get();
        nav = navView.get();
        controller = std::make_unique<KVMainDialogController>(std::move(previewView), std::move(navView));
        controller->SetModel(model.get());
        // Keeps stored preferences from replacing the blur amount set above.
        controller->SetLoadsPersistentValues(false);
    }

    // The dialog's answer: the user cancels, or applies as the window's Apply button does.
    void AnswerDialog(ui::Window& window)
    {
        // Set before either answer, so it records that the dialog opened at all, whether it is
        // then cancelled or applied.
        modalRan = true;
        EXPECT_EQ(window.IsQt(), ExpectsQt());
        if (!apply) {
            window.UserCloseBox();
            return;
        }
        controller->Window()->Outlet("_applyButton")->UserClick();
    }

    // Loads into a fresh model, so the answer comes from the preferences and not from the model
    // that ran. It holds only for runs that leave BlurAmount at the value given by Open.
    bool PersistentValuesStored() const
    {
        KVMainDialogModel loaded(nullptr);
        loaded.LoadPersistentValues();
        return loaded.BlurAmount == kRunBlurAmount;
    }

    // Declared before the services that are built on it, so it is constructed first and destroyed
    // last.
    ProgressLog progress;
    RecordingServices services{progress};
    HandleProcs handleProcs{};
    ReadDescriptorProcs readProcs{};
    WriteDescriptorProcs writeProcs{};
    PIDescriptorParameters parameters{};
    FilterRecord record{};
    std::unique_ptr<KVMainDialogModel> model;
    std::unique_ptr<KVMainDialogController> controller;
    FailingPreview* preview = nullptr;
    FailingNav* nav = nullptr;

    ui::TestScript script;
    // Declared after the script, so the scope ends before the script it refers to is destroyed.
    ui::ScopedTestScript scriptScope{script};
    bool apply = false;
    bool modalRan = false;
    std::vector<std::string> alerts;
};

TEST_F(MainDialogRunTest, RunAndPlaybackEndEachWayWithTheirResultsAlertsAndRecords)
{
    struct Row {
        const char* name;
        bool autoPilot;
        // Also true in the playback rows, where no dialog reads it: the expected reads below are
        // worked out from it.
        bool apply;
        int firstRefreshFailure;
        int renderFailure;
        OSErr writeBackFailure;
        int result;
        std::vector<std::string> alerts;
        bool modal;
    };
    // Run gives 1 when applied and 2 when cancelled; playback gives 0 and -128 for the same. A
    // render ending with 1007 counts as a cancel and raises no alert, while 1002 and -36 come back
    // unchanged and are shown. A failed first refresh ends as a cancel before any dialog, but with
    // an alert: 1002 and -108 show as 16108, and 1017 shows its own number.
    const std::vector<Row> rows = {
        {"cancel", false, false, 0, 0, 0, 2, {}, true},
        {"apply", false, true, 0, 0, 0, 1, {}, true},
        {"render cancelled", false, true, 0, 1007, 0, 2, {}, true},
        {"render failure", false, true, 0, 1002, 0, 1002, {"1002"}, true},
        {"write-back failure", false, true, 0, 0, -36, -36, {"-36"}, true},
        {"first refresh 1002", false, true, 1002, 0, 0, 2, {"16108"}, false},
        {"first refresh -108", false, true, -108, 0, 0, 2, {"16108"}, false},
        {"first refresh 1017", false, true, 1017, 0, 0, 2, {"1017"}, false},
        {"playback", true, true, 0, 0, 0, 0, {}, false},
        {"playback render cancelled", true, true, 0, 1007, 0, -128, {}, false},
        {"playback render failure", true, true, 0, 1002, 0, 1002, {"1002"}, false},
        {"playback write-back failure", true, true, 0, 0, -36, -36, {"-36"}, false},
        {"playback first refresh 1002", true, true, 1002, 0, 0, -128, {"16108"}, false},
        {"playback first refresh -108", true, true, -108, 0, 0, -128, {"16108"}, false},
        {"playback first refresh 1017", true, true, 1017, 0, 0, -128, {"1017"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A value stored by an earlier Run row would make a playback row look as if it had stored
        // one.
        std::remove(plat::prefs::DomainFilePath(KVPreferences::kDomain).c_str());
        plat::prefs::ResetCacheForTesting();
        // A non-null descriptor is the sign of success below, so the one from the previous row
        // must be gone.
        if (parameters.descriptor)
            plat::DisposeHandle(parameters.descriptor);
        parameters.descriptor = nullptr;
        alerts.clear();
        modalRan = false;
        apply = row.apply;
        WriteBackHost::failure = row.writeBackFailure;

        Open();
        preview->firstRefreshFailure = row.firstRefreshFailure;
        preview->renderFailure = row.renderFailure;
        ASSERT_EQ(controller->Init(), 0);
        // Taken after Init, so the later comparison finds references that the run itself took and
        // did not give back.
        const uint32_t references = model->originalImage->refCount;

        const int result = row.autoPilot ? controller->RunAutoPilot() : controller->Run();
        const bool succeeded = result == (row.autoPilot ? 0 : 1);

        EXPECT_EQ(result, row.result);
        EXPECT_EQ(parameters.descriptor != nullptr, succeeded) << "descriptor written only on success";
        // Cancelled and failed runs store the values too, even when the first refresh fails and no
        // dialog opens.
        EXPECT_EQ(PersistentValuesStored(), !row.autoPilot) << "persistent values stored by Run only";
        EXPECT_EQ(alerts, row.alerts);
        EXPECT_EQ(modalRan, row.modal);
        EXPECT_EQ(model->originalImage->refCount, references);
        EXPECT_EQ(controller->Window(), nullptr) << "the window goes whatever way the run ends";
        EXPECT_EQ(WriteBackHost::tiles > 0, succeeded);
        const bool applyReached = row.firstRefreshFailure == 0 && row.apply;
        // A render failure still shows both reads, since the request precedes its failure. A
        // cancel or a failed first refresh gets to neither.
        const std::vector<int> reads = applyReached ? std::vector<int>{256, 0} : std::vector<int>{};
        EXPECT_EQ(preview->readSizes, reads)
            << "the Last Used preview first, then the full-size render";
        controller.reset();
        // A negative time means that no timer is pending.
        EXPECT_LT(ui::Timer::SecondsToNextTimer(), 0.0) << "no timer outlives the controller";
    }
}

// The names of the category and presets are the bundle's texts: the test bundle has none, so the
// one category folder is found by listing.
TEST_F(MainDialogRunTest, EveryApplySavesLastUsedOneAndMovesTheOlderOnesUp)
{
    apply = true;
    // Both amounts are exact in binary, so the == comparisons below are reliable.
    for (const float amount : {0.25f, 0.5f}) {
        SCOPED_TRACE(amount);
        Open();
        model->BlurAmount = amount;
        // Even an apply whose render then fails keeps its settings.
        preview->renderFailure = amount == 0.5f ? 1023 : 0;
        ASSERT_EQ(controller->Init(), 0);
        EXPECT_EQ(controller->RunAutoPilot(), amount == 0.5f ? 1023 : 0);
    }
    std::string presets;
    GetPresetFolderPath(presets);
    // The empty braces are the end iterator, so the vector collects the whole listing.
    std::vector<std::filesystem::path> categories(std::filesystem::directory_iterator(presets), {});
    ASSERT_EQ(categories.size(), 1u);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(categories[0]))
        files.push_back(entry.path().string());
    // A directory listing has no defined order; sorting puts the name ending in 1 ahead of the one
    // ending in 2.
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u);
    const auto appliedAmount = [](const std::string& file) {
        KVMainDialogModel saved(nullptr);
        // A value neither run applied, so a preset that does not set the amount cannot pass.
        saved.BlurAmount = -1;
        EXPECT_EQ(saved.LoadFromXMLPreset(ReadFileText(file), &saved, false), 0);
        return saved.BlurAmount;
    };
    EXPECT_TRUE(files[0].ends_with(" 1.kvp") && files[1].ends_with(" 2.kvp"));
    // Number 1 is the newest: 0.5 was applied last, and its save moved 0.25 to number 2.
    EXPECT_FLOAT_EQ(appliedAmount(files[0]), 0.5f);
    EXPECT_FLOAT_EQ(appliedAmount(files[1]), 0.25f);
}

TEST_F(MainDialogRunTest, ApplyWritesWhatPlaybackWritesWithAPresetLoadedByTheLaunch)
{
    apply = true;
    std::vector<uint8_t> written[2];
    for (const bool autoPilot : {false, true}) {
        Open();
        // Loaded after Open and before Init, so both ways start from identical settings.
        ASSERT_EQ(model->LoadPreset(KV_SHIPPED_PRESET, true), 0);
        ASSERT_EQ(controller->Init(), 0);
        EXPECT_EQ(autoPilot ? controller->RunAutoPilot() : controller->Run(), autoPilot ? 0 : 1);
        // Copied now, because the next Open zeroes the document. The bool serves as the index: 0
        // for Run, 1 for playback.
        written[autoPilot] = WriteBackHost::document;
    }
    // Two untouched documents would be equal as well, which is why the next check asks for bytes
    // other than zero.
    EXPECT_EQ(written[0], written[1]);
    EXPECT_NE(written[0], std::vector<uint8_t>(written[0].size(), 0)) << "the document was written";
}

TEST_F(MainDialogRunTest, ADocumentThatIsNotRGBIsRefusedBeforeAnyWindowWithoutALogEntry)
{
    Open();
    model->imageMode = plugInModeGrayScale;
    EXPECT_EQ(controller->Init(), -128);
    EXPECT_EQ(controller->Window(), nullptr);
    EXPECT_EQ(alerts, std::vector<std::string>{"16101"});
    EXPECT_EQ(ReadFileText(LumakErrors::LogPath()).find("(-128)"), std::string::npos);
}

TEST_F(MainDialogRunTest, AFailedSetUpReleasesTheWindowItMade)
{
    // The first pass fails in the preview; in the second the preview succeeds and the navigator
    // fails. The window must be gone in both cases.
    for (const bool previewFails : {true, false}) {
        Open();
        (previewFails ? preview->initFailure : nav->initFailure) = 1005;
        EXPECT_EQ(controller->Init(), 1005);
        EXPECT_EQ(controller->Window(), nullptr);
        controller.reset();
        EXPECT_LT(ui::Timer::SecondsToNextTimer(), 0.0);
    }
}

TEST_F(MainDialogRunTest, TheControllerIsTheLaunchsWhileItLivesAndTakesItsWindowAlong)
{
    Open();
    // Already true before Init: constructing the controller is enough to register it.
    EXPECT_EQ(KVLaunchProgress::m_controller, controller.get());
    ASSERT_EQ(controller->Init(), 0);
    ASSERT_NE(controller->Window(), nullptr);
    // Without a Run nothing has closed the window, so the destructor has to.
    controller.reset();
    EXPECT_EQ(KVLaunchProgress::m_controller, nullptr);
    EXPECT_LT(ui::Timer::SecondsToNextTimer(), 0.0) << "the window held at destruction went with it";
}

TEST_F(MainDialogRunTest, WithoutADisplayTheDialogEndsAtOnceWithAnEntryInWords)
{
    if (ExpectsQt())
        GTEST_SKIP() << "a display answers";
    Open();
    ASSERT_EQ(controller->Init(), 0);
    // With the script taken away nothing can answer the headless window, and Run ends as a cancel.
    ui::SetTestScript(nullptr);
    EXPECT_EQ(controller->Run(), 2);
    ui::SetTestScript(&script);
    EXPECT_FALSE(modalRan);
    EXPECT_EQ(controller->Window(), nullptr);
    EXPECT_NE(ReadFileText(LumakErrors::LogPath()).find("the dialog needs a display and none answers"),
              std::string::npos);
}

// The focus mask of the whole image, computed at once by the lens-blur layer.
std::vector<uint8_t> WholeMask(KVShapeBlurTexLayer& layer, int width, int height)
{
    std::vector<uint8_t> mask(static_cast<size_t>(width) * static_cast<size_t>(height));
    // The order is top, left, bottom, right, so the height comes before the width.
    const VRect area{0, 0, height, width};
    layer.GetBlurMask(area, area, mask.data(), static_cast<unsigned long>(width), 0);
    return mask;
}

// Adds a mask cache that the test itself creates and owns. HandOver must follow Open, because it
// works on the model made there.
class MaskOutputTest : public MainDialogRunTest {
protected:
    // Hands the mask cache over under 'FMsk', as the automation plug-in does.
    void HandOver(LumakPSImageCache* mask)
    {
        PIActionDescriptor descriptor = nullptr;
        ASSERT_EQ(sPSActionDescriptor->Make(&descriptor), 0);
        // The descriptor carries the bare address as an integer and no reference, so the test must
        // keep the cache until the controller is gone.
        sPSActionDescriptor->PutInteger64(descriptor, kKeyFocusMask,
                                          static_cast<int64_t>(reinterpret_cast<uintptr_t>(mask)));
        ASSERT_EQ(sPSActionDescriptor->AsHandle(descriptor, &parameters.descriptor), 0);
        sPSActionDescriptor->Free(descriptor);
        // Initialises the model again now that the descriptor is in place.
        model->Init(static_cast<int>(model->scene.width), static_cast<int>(model->scene.height), plugInModeRGBColor);
    }
};

TEST_F(MaskOutputTest, TheMaskIsWrittenInStripsOf256RowsDownToTheLastRow)
{
    KVMainDialogModel::m_saveMaskAsAlpha = true;
    apply = true;
    // 512 is two full strips, 513 leaves a last strip of a single row, and 1 is less than one
    // strip.
    for (const int height : {512, 513, 1}) {
        SCOPED_TRACE(height);
        LumakPSImageCache* mask = new LumakPSImageCache(0, false);
        Open(kImageWidth, height);
        HandOver(mask);
        ASSERT_EQ(controller->Init(), 0);
        ASSERT_EQ(controller->RunAutoPilot(), 0);
        // The size is asserted before the rows are read, since the loop below relies on it.
        ASSERT_EQ(mask->width, kImageWidth);
        ASSERT_EQ(mask->height, height);
        ASSERT_EQ(mask->planes, 1);
        // Copied row by row at the image's width, so any padding at the end of the cache's rows
        // stays out of the comparison.
        std::vector<uint8_t> written;
        for (int row = 0; row < height; ++row)
            written.insert(written.end(), mask->GetData(row), mask->GetData(row) + kImageWidth);

        // The same layer's mask of the whole image, from a fresh preview on the same settings.
        controller.reset();
        Open(kImageWidth, height);
        ASSERT_EQ(controller->Init(), 0);
        // No run fills this preview, so it is refreshed by hand before its layer is asked for the
        // mask.
        ASSERT_EQ(controller->PreviewView().RefreshFromModel(15), 0);
        auto* layer = dynamic_cast<KVShapeBlurTexLayer*>(controller->PreviewView().Renderer().LensBlurLayer());
        ASSERT_NE(layer, nullptr);
        // A seam, shift or missing row at a strip's edge would show as a difference from the mask
        // computed in one piece.
        EXPECT_EQ(written, WholeMask(*layer, kImageWidth, height));
        controller.reset();
        LumakPSImageCache::Release(mask);
        // HandOver overwrites this field in the next pass, so the handle is freed here.
        plat::DisposeHandle(parameters.descriptor);
        parameters.descriptor = nullptr;
    }
}

TEST_F(MaskOutputTest, NoMaskWorkWithoutTheOptionOrWithoutALensBlurLayer)
{
    apply = true;
    struct Row {
        bool option;
        bool withoutLensBlurLayer;
    };
    // First the option is off with the usual layer, then it is on with a layer that has no mask.
    for (const Row& row : {Row{false, false}, Row{true, true}}) {
        SCOPED_TRACE(row.option);
        KVMainDialogModel::m_saveMaskAsAlpha = row.option;
        LumakPSImageCache* mask = new LumakPSImageCache(0, false);
        Open();
        HandOver(mask);
        // A lens-blur layer of another kind holds no focus mask to give.
        LensBlurCalls calls;
        // The maker is set before Init. It refers to `calls`, which lives for one pass, so the
        // controller is reset before the pass ends.
        if (row.withoutLensBlurLayer)
            controller->PreviewView().Renderer().SetLensBlurLayerMaker([&calls](const KVMainDialogModel*) {
                return std::unique_ptr<KVLensBlurLayer>(std::make_unique<RecordingLensBlurLayer>(calls));
            });
        ASSERT_EQ(controller->Init(), 0);
        EXPECT_EQ(controller->RunAutoPilot(), 0);
        EXPECT_EQ(mask->height, 0) << "the mask cache is left as it came";
        controller.reset();
        LumakPSImageCache::Release(mask);
        plat::DisposeHandle(parameters.descriptor);
        parameters.descriptor = nullptr;
    }
    // The third case: the option is on, but the descriptor is null and HandOver is not called.
    KVMainDialogModel::m_saveMaskAsAlpha = true;
    Open();
    ASSERT_EQ(controller->Init(), 0);
    EXPECT_EQ(controller->RunAutoPilot(), 0) << "no 'FMsk' cache handed over: the apply alone";
}

// The box shows what the preferences hold when the next dialog opens in a new process, on the
// stored values or on a preset the launch loaded.
TEST_F(MaskOutputTest, TheBoxShowsTheStoredChoice)
{
    {
        KVPreferences preferences;
        preferences.putBool(std::string(KVMainDialogModel::kKeyPrefix) + "SaveMaskAsAlpha", true);
        preferences.synchronize();
    }
    for (const bool onPreset : {false, true}) {
        SCOPED_TRACE(onPreset ? "on a preset" : "on the stored values");
        // Cleared in each pass, so a ticked box can only come from the preferences.
        KVMainDialogModel::m_saveMaskAsAlpha = false;
        LumakPSImageCache* mask = new LumakPSImageCache(0, false);
        Open();
        HandOver(mask);
        // Open turned this off; here loading the stored values is the very thing under test.
        controller->SetLoadsPersistentValues(true);
        if (onPreset) {
            KVRunContext run;
            run.model = model.get();
            run.controller = controller.get();
            ASSERT_EQ(KVRunMainDialogSteps::LoadPresetForDialog(run, KV_SHIPPED_PRESET), 0);
        }
        // Neither state of a check box, so the test fails if the dialog never opens.
        double shown = -1;
        // Registered in each pass because it captures that pass's `shown` by reference. It reads
        // the box before closing, as no window is left once Run returns.
        script.Always(KVMainDialogNibs::kMainDialog, [&](ui::Window& window) {
            shown = controller->Window()->Outlet("_saveMaskAsAlphaCheckbox")->Value();
            window.UserCloseBox();
        });
        ASSERT_EQ(controller->Init(), 0);
        controller->Run();
        EXPECT_EQ(shown, 1.0);
        controller.reset();
        LumakPSImageCache::Release(mask);
        plat::DisposeHandle(parameters.descriptor);
        parameters.descriptor = nullptr;
    }
}

} // namespace
} // namespace kvtest
