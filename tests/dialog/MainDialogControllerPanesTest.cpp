// The main dialog's controller on its headless window: the binding of Init, the enabled gate and
// the pane rows of the dispatch, every value handler as a table, the focus-bug list, lens presets,
// mask reset, the refreshers and the presets pane on a preset folder of the test's home. The
// preview and navigator record their refresh requests instead of rendering.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <Qt>

#include "ModelClassWideValues.h"
#include "DialogTestSupport.h"
#include "GLViewTestSupport.h"
#include "RecordingServices.h"
#include "dialog/KV2FrameworkImages.h"
#include "dialog/KVMainDialogController.h"
#include "dialog/KVMainDialogNibs.h"
#include "engine/CompositorFixture.h"
#include "engine/KVPresetTree.h"
#include "shared/LumakFileUtils.h"
#include "support/RasterPixels.h"
#include "ui/Builders.h"

namespace kvtest {
namespace {

// Registered during static initialization, because googletest must know an environment before it
// runs the tests. The framework takes ownership of the object, so the pointer is never deleted
// here.
const auto* const kBundle = testing::AddGlobalTestEnvironment(new CompositorBundle);

using M = KVMainDialogModel;
using plat::Plist;

// What the views were asked to do, in order.
struct ViewLog {
    // Codes in order of arrival. The tests compare the whole vector, so an extra or repeated
    // refresh fails just as a missing one does.
    std::vector<int> codes;
    // A bare count is enough, since the navigator's refresh takes no code.
    int navigator = 0;
    // The model's snapshot count when each refresh came: the undo step comes first.
    std::vector<int> snapshotsAtRefresh;
};

// Holds a reference to the fixture's log while the controller owns the view, so the log has to
// outlive the controller.
class RecordingPreview : public KVPreviewView {
public:
    explicit RecordingPreview(ViewLog& log) : log_(log) {}
    // Does not call the base class, so nothing is rendered. It returns 0, the value that stands
    // for success in this file's checks.
    int RefreshFromModel(int code) override
    {
        log_.codes.push_back(code);
        // The cast relies on the tests handing over this model type and no other. Without a model
        // the code is still logged but no snapshot count is, so the two vectors can differ in
        // length.
        if (auto* model = static_cast<M*>(GetModel()))
            log_.snapshotsAtRefresh.push_back(model->GetUndoModelCount());
        return 0;
    }

private:
    ViewLog& log_;
};

class RecordingNav : public KVNavView {
public:
    explicit RecordingNav(ViewLog& log) : log_(log) {}
    int RefreshFromModel() override
    {
        ++log_.navigator;
        return 0;
    }

private:
    ViewLog& log_;
};


// Derived tests call Start to get a model and a controller, then usually FreshHistory, then send
// messages and read the model, the controls and the log. Services are in place before either
// object exists and are removed after both are gone.
class ControllerPanesTest : public testing::Test {
protected:
    void SetUp() override
    {
        KVDialogServices::Install(&services);
        // The brush settings and view flags are static members of the model and survive from one
        // test to the next, so they are reset on both sides of each test.
        ResetClassWideValues();
    }
    void TearDown() override
    {
        // The controller was given a raw pointer to the model, so it goes first. The services stay
        // installed until both are destroyed.
        controller.reset();
        model.reset();
        KVDialogServices::Install(nullptr);
        ResetClassWideValues();
    }

    // A model over the pattern image (reading the preset folder as it is now) and a controller
    // bound to a new window.
    void Start()
    {
        // A second call in the same test would otherwise replace the model while the old
        // controller still points to it.
        controller.reset();
        model = NewCompositorModel();
        controller = std::make_unique<KVMainDialogController>(std::make_unique<RecordingPreview>(log),
                                                              std::make_unique<RecordingNav>(log));
        // The model is handed over before Init, which fills the controls.
        controller->SetModel(model.get());
        // A fatal assertion in a helper leaves only the helper. The test itself goes on after a
        // failed Init.
        ASSERT_EQ(controller->Init(), 0);
        // Drops whatever Init asked of the views, so a test sees the refreshes of its own messages
        // alone.
        log = {};
    }
    // Factory settings and an undo history of one snapshot.
    void FreshHistory()
    {
        // The defaults come first, so the snapshot pushed next holds them and is the baseline that
        // Steps subtracts.
        model->FactoryDefaults();
        model->PushModel();
        log = {};
    }
    // Counts the undo steps since FreshHistory: one snapshot is the baseline and gives 0, two give
    // 1. Without FreshHistory before it the number has no such meaning.
    int Steps() const { return model->GetUndoModelCount() - 1; }

    ui::Control& Outlet(const char* name)
    {
        ui::Control* control = controller->Window()->Outlet(name);
        EXPECT_NE(control, nullptr) << name;
        // A reference cannot be null, so a missing outlet yields this shared placeholder. The
        // expectation above has already failed the test, and the remaining checks can still run.
        static ui::Control none(ui::ControlKind::Label, "none");
        return control ? *control : none;
    }
    // What a slider or a number field shows; NaN for an empty field.
    double Shown(const char* name)
    {
        ui::Control& control = Outlet(name);
        if (control.Kind() == ui::ControlKind::Slider)
            return control.Value();
        // NaN compares unequal to everything, itself included, so an empty field fails any
        // equality check instead of passing as 0. Text that does not begin with a number makes
        // std::stod throw.
        return control.Text().empty() ? std::numeric_limits<double>::quiet_NaN() : std::stod(control.Text());
    }
    // Goes straight to the controller and moves no control. A test that needs a control in a
    // certain position has to put it there itself.
    long Send(int message, long value = 0, double extra = 0.0) { return controller->HandleMessage(message, value, extra); }

    ProgressLog progress;
    // Built from the progress log, which therefore has to be declared before it.
    RecordingServices services{progress};
    InputProbe input;
    ViewLog log;
    std::unique_ptr<M> model;
    // Declared after the log and the model, so it is also destroyed before them if TearDown has
    // not reset it.
    std::unique_ptr<KVMainDialogController> controller;
};

// ---- Init, the gate and the dispatch -------------------------------------------------------------

TEST_F(ControllerPanesTest, InitBindsTheControlsWithTheirRangesAndEnablesTheController)
{
    // Set before Start, so the unchecked box further down shows that Init takes the state from the
    // model's static flag.
    M::m_bShowPreview = false;
    Start();
    EXPECT_TRUE(controller->enabled);
    EXPECT_TRUE(controller->SubDialogOpen()) << "the cursor timer waits for the run";
    // Sliders start at 0, so signed settings are shifted: curvature from -100 to 100 needs 200
    // positions and rotation from -180 to 180 needs 360. The brush size has 36 positions for sizes
    // up to 1000, so its scale is not one to one.
    const std::pair<const char*, double> ranges[] = {
        {"_apertureFeatherSlider", 100}, {"_blurMotionSlider", 100}, {"_irisCurvatureSlider", 200},
        {"_irisRotationSlider", 360},    {"_hiliteBoostSlider", 1000}, {"_imageContrastSlider", 200},
        {"_maskBrushSizeSlider", 36},    {"_grainStrengthSlider", 100},
    };
    for (const auto& [slider, maximum] : ranges) {
        EXPECT_EQ(Outlet(slider).Minimum(), 0) << slider;
        EXPECT_EQ(Outlet(slider).Maximum(), maximum) << slider;
    }
    EXPECT_EQ(Outlet("_showPreviewCheckBox").Value(), 0.0);
    // The pop-up keeps its first item for no preset, so an empty folder gives one item and not
    // zero.
    EXPECT_EQ(Outlet("_lensPresetsPopUpButton").ItemCount(), 1) << "no lens preset folder: the item for none";
    EXPECT_EQ(controller->PreviewView().GetView(), controller->Window()->previewView());
    EXPECT_EQ(controller->NavView().GetView(), controller->Window()->navView());
}

TEST_F(ControllerPanesTest, InitWithoutTheMainWindowFailsWithOutOfMemory)
{
    // The switch is global to the builders. It has to be turned off again at the end, or the next
    // test that opens the main window would fail in Init.
    ui::SetBuilderFailsForTesting(KVMainDialogNibs::kMainDialog, true);
    model = NewCompositorModel();
    controller = std::make_unique<KVMainDialogController>();
    controller->SetModel(model.get());
    // The failed builder must come back as an error code, leaving neither a window nor an enabled
    // controller.
    EXPECT_EQ(controller->Init(), 1002);
    EXPECT_EQ(controller->Window(), nullptr);
    EXPECT_FALSE(controller->enabled);
    ui::SetBuilderFailsForTesting(KVMainDialogNibs::kMainDialog, false);
}

TEST_F(ControllerPanesTest, ThePanesSendTheirMessagesToTheController)
{
    Start();
    // Compares addresses: both panes must report to this very controller.
    EXPECT_EQ(controller->Window()->previewView()->EventHandler(), controller.get());
    EXPECT_EQ(controller->Window()->navView()->EventHandler(), controller.get());
}

TEST_F(ControllerPanesTest, MessagesWhileDisabledAndIdsWithoutAHandlerChangeNothing)
{
    Start();
    FreshHistory();
    // A known value far from the 0.7 that a value of 70 would store, so a message that slips
    // through is noticed.
    model->ApertureFeather[0] = 0.2f;
    controller->enabled = false;
    // Message 13 has a handler and would store the value, so the disabled controller is the sole
    // reason for nothing to happen.
    EXPECT_EQ(Send(13, 70), 0);
    controller->enabled = true;
    // 26, 55 and 67 lie in the gaps between the ranges of handled ids, the other two outside them.
    // The controller is enabled again here, so it is the missing row that makes them do nothing.
    for (const int unhandled : {26, 55, 67, 80, 10013})
        EXPECT_EQ(Send(unhandled, 70), 0) << unhandled;
    EXPECT_FLOAT_EQ(model->ApertureFeather[0], 0.2f);
    EXPECT_EQ(Steps(), 0);
    EXPECT_TRUE(log.codes.empty());
}

TEST_F(ControllerPanesTest, ThePaneRowsCoverThePaneMessagesOnceEach)
{
    std::vector<int> ids;
    for (const auto& row : KVMainDialogController::PaneRows()) {
        ids.push_back(row.id);
        EXPECT_NE(row.handler, nullptr) << row.id;
    }
    // The single ids, to which the loop adds the ranges with both ends included: 7 single ids and
    // 57 from the ranges make 64 rows.
    std::vector<int> expected = {3, 4, 5, 6, 85, 95, 132};
    for (const auto& [first, last] : {std::pair{11, 19}, {21, 25}, {27, 54}, {56, 65}, {68, 72}})
        for (int id = first; id <= last; ++id)
            expected.push_back(id);
    // Sorting makes the order of the rows irrelevant but keeps duplicates, so an id listed twice
    // fails the comparison as surely as a missing one.
    std::sort(ids.begin(), ids.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
}

// ---- Value handlers ------------------------------------------------------------------------------

struct Field {
    // The accessors hide the member's type behind double, so int, float and bool settings fit into
    // one table.
    std::function<double(const M&)> get;
    std::function<void(M&, double)> set;
};

template <class T>
Field Of(T M::*member)
{
    // Writing converts back to the member's own type. A float member then reads as the nearest
    // float, not as the double of the table, which is why the comparison below is made in float.
    return {[member](const M& m) { return double(m.*member); }, [member](M& m, double v) { m.*member = T(v); }};
}

template <class T>
Field Of(T (M::*member)[M::kMaxFocusBugs])
{
    // Per-bug settings are arrays. Index 0 is the current bug here, because the factory settings
    // have a single focus bug.
    return {[member](const M& m) { return double((m.*member)[0]); },
            [member](M& m, double v) { (m.*member)[0] = T(v); }};
}

struct ValueCase {
    int id;
    // Messages 22 to 25 edit a different setting for each blur version. With version 1, message 22
    // stores BlurAmount; with version 2, it stores BlurAmount2.
    int version;
    Field field;
    // The setting before the message, in the model's units: a fraction such as 0.35 for most
    // percentages.
    double start;
    // What the control sends: a slider position, a typed number, a pop-up index or a check box
    // state.
    long value;
    double stored;
    // Undo snapshots the message must add, 0 or 1.
    int steps;
    // The preview codes expected, in order. An empty list demands that no refresh happens.
    std::vector<int> codes;
    bool navigator;
    // True where the edit changes a lens setting, since the model then no longer matches the lens
    // preset it names.
    bool lensCleared;
    // Controls and the numbers they must show afterwards, in display units: the slider for a typed
    // value, the field for a slider move, or both when the typed value was clamped.
    std::vector<std::pair<const char*, double>> shows;
    // Last, so that most rows can leave it out. At the default of 0.3 the vignette is visible;
    // rows with 0.5 test edits that change nothing on screen.
    float lightness = 0.3f;
};

TEST_F(ControllerPanesTest, EveryValueHandlerStoresRecordsSetsItsTwinAndRefreshes)
{
    // The setting behind each row. A trailing 2, as in BlurAmount2 and BlurShape2, belongs to the
    // rows run with blur version 2.
    const Field shape = Of(&M::ApertureShape), feather = Of(&M::ApertureFeather), opacity = Of(&M::ApertureOpacity),
                amount = Of(&M::BlurAmount), amount2 = Of(&M::BlurAmount2), motion = Of(&M::BlurMotionBlend),
                optic = Of(&M::BlurOpticQuality), blades = Of(&M::BlurShape2), curvature = Of(&M::BlurCurvature),
                rotation = Of(&M::BlurRotation), light = Of(&M::VignetteLightness), mid = Of(&M::VignetteMidpoint),
                blend = Of(&M::VignetteBlendMode), follows = Of(&M::VignetteFollowsFocusBug),
                hilite = Of(&M::HiliteEnabled), boost = Of(&M::HiliteBoost), image = Of(&M::ImageAdjustmentsEnabled),
                bright = Of(&M::ImageBrightness), contrast = Of(&M::ImageContrast), grainOn = Of(&M::GrainNoiseEnabled),
                grain = Of(&M::GrainNoiseAmount), selection = Of(&M::SelectionMaskAsDofMask),
                invert = Of(&M::InvertSelectionMask);
    // Percentages are divided by 100 and clamped: a typed 500 stores 1.0. Curvature, brightness
    // and contrast sliders have 100 subtracted, so 150 stores 50; rotation has 180 subtracted, so
    // a typed -45 puts the slider at 135. The blade pop-up adds 3 to its index, so 5 stores 8, and
    // an index outside the list is ignored. A typed number that clamps to the stored value adds no
    // step and no refresh, yet the field is rewritten: 250 with 100 stored shows 100.
    const ValueCase cases[] = {
        {12, 2, shape, 0, 0, 0, 1, {2}, true, false, {}}, // recorded although unchanged
        {12, 2, shape, 0, 1, 1, 1, {2}, true, false, {}},
        {13, 2, feather, 0.2, 35, 0.35, 1, {2}, true, false, {{"_apertureFeatherEditTextField", 35}}},
        {13, 2, feather, 0.35, 35, 0.35, 0, {}, false, false, {}},
        {14, 2, feather, 0.2, 60, 0.6, 1, {2}, true, false, {{"_apertureFeatherSlider", 60}}},
        {15, 2, opacity, 1.0, 80, 0.8, 1, {2}, true, false, {{"_apertureOpacityEditTextField", 80}}},
        {16, 2, opacity, 1.0, 40, 0.4, 1, {2}, true, false, {{"_apertureOpacitySlider", 40}}},
        {22, 1, amount, 0.1, 40, 0.4, 1, {0}, true, false, {{"_blurAmountEditTextField", 40}}},
        {22, 2, amount2, 0.1, 40, 0.4, 1, {15}, true, false, {{"_blurAmountEditTextField", 40}}},
        {23, 2, amount2, 0.1, 500, 1.0, 1, {15}, true, false, {{"_blurAmountEditTextField", 100}, {"_blurAmountSlider", 100}}},
        {23, 1, amount, 0.5, -20, 0.0, 1, {0}, true, false, {{"_blurAmountEditTextField", 0}, {"_blurAmountSlider", 0}}},
        {23, 1, amount, 0.5, 50, 0.5, 0, {}, false, false, {{"_blurAmountEditTextField", 50}}},
        {24, 1, motion, 0.0, 30, 0.3, 1, {0}, true, false, {{"_blurMotionEditTextField", 30}}},
        {24, 2, optic, 0, 150, 50, 1, {15}, true, true, {{"_blurMotionEditTextField", 50}}},
        {25, 1, motion, 0.4, -50, 0.0, 1, {0}, true, false, {{"_blurMotionEditTextField", 0}, {"_blurMotionSlider", 0}}},
        {25, 2, optic, 0, -50, -50, 1, {15}, true, true, {{"_blurMotionEditTextField", -50}, {"_blurMotionSlider", 50}}},
        {25, 2, optic, 100, 250, 100, 0, {}, false, false, {{"_blurMotionEditTextField", 100}}},
        {29, 2, blades, 6, 5, 8, 1, {15}, true, true, {}},
        {29, 2, blades, 6, 18, 6, 0, {}, false, false, {}},
        {29, 2, blades, 6, -1, 6, 0, {}, false, false, {}},
        {30, 2, curvature, 0, 150, 50, 1, {15}, true, true, {{"_irisCurvatureTextField", 50}}},
        {31, 2, curvature, 0, 250, 100, 1, {15}, true, true, {{"_irisCurvatureTextField", 100}, {"_irisCurvatureSlider", 200}}},
        {31, 2, curvature, 100, 300, 100, 0, {}, false, false, {{"_irisCurvatureTextField", 100}}},
        {32, 2, rotation, 0, 0, -180, 1, {15}, true, true, {{"_irisRotationTextField", -180}}},
        {33, 2, rotation, 0, -45, -45, 1, {15}, true, true, {{"_irisRotationSlider", 135}}},
        {33, 2, rotation, 180, 999, 180, 0, {}, false, false, {{"_irisRotationTextField", 180}}},
        {35, 2, light, 0.3, 70, 0.7, 1, {0}, true, false, {{"_vignetteLightnessEditTextField", 70}}},
        {36, 2, light, 0.3, 20, 0.2, 1, {0}, true, false, {{"_vignetteLightnessSlider", 20}}},
        {37, 2, mid, 0.5, 10, 0.1, 1, {0}, true, false, {{"_vignetteMidpointEditTextField", 10}}},
        {38, 2, mid, 0.5, 90, 0.9, 1, {0}, true, false, {{"_vignetteMidpointSlider", 90}}},
        {39, 2, blend, 0, 1, 1, 1, {0}, true, false, {}},
        {39, 2, blend, 0, 1, 1, 1, {}, false, false, {}, 0.5f}, // no visible vignette at 50 %
        {40, 2, follows, 0, 1, 1, 1, {}, false, false, {}, 0.5f},
        {40, 2, follows, 1, 1, 1, 0, {}, false, false, {}},
        {41, 2, hilite, 0, 1, 1, 1, {15}, false, false, {}},
        {42, 2, boost, 0, 1500, 1000, 1, {15}, false, false, {{"_hiliteBoostEditText", 1000}}},
        {43, 2, boost, 0, 250, 250, 1, {15}, false, false, {{"_hiliteBoostEditText", 250}, {"_hiliteBoostSlider", 250}}},
        {43, 2, boost, 1000, 2000, 1000, 0, {}, false, false, {{"_hiliteBoostEditText", 1000}}},
        {44, 2, image, 0, 1, 1, 1, {0}, false, false, {}},
        {45, 2, bright, 0, 0, -100, 1, {0}, false, false, {{"_imageBrightnessEditText", -100}}},
        {46, 2, bright, 0, 250, 100, 1, {0}, false, false, {{"_imageBrightnessEditText", 100}, {"_imageBrightnessSlider", 200}}},
        {47, 2, contrast, 0, 0, -100, 1, {0}, false, false, {{"_imageContrastEditText", -100}}},
        {48, 2, contrast, 0, 250, 100, 1, {0}, false, false, {{"_imageContrastEditText", 100}, {"_imageContrastSlider", 200}}},
        {48, 2, contrast, 100, 250, 100, 0, {}, false, false, {{"_imageContrastEditText", 100}}},
        {49, 2, grainOn, 1, 1, 1, 1, {0}, true, false, {}}, // recorded although unchanged
        {51, 2, grain, 0.2, 45, 0.45, 1, {0}, true, false, {{"_grainStrengthEditText", 45}}},
        {52, 2, grain, 0.2, 5, 0.05, 1, {0}, true, false, {{"_grainStrengthSlider", 5}}},
        {63, 2, selection, 0, 1, 1, 1, {15}, false, false, {}},
        {64, 2, invert, 0, 1, 1, 1, {15}, false, false, {}},
    };
    Start();
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.id << " value " << c.value << " version " << c.version);
        // One window serves all rows, so each row starts again from factory settings and an empty
        // log.
        FreshHistory();
        model->BlurVersion = c.version;
        // Set before the row's own field, so the rows that test the lightness itself overwrite it
        // with their start value.
        model->VignetteLightness = c.lightness;
        c.field.set(*model, c.start);
        // A name has to be present for its removal to be noticed.
        model->SetLensPresetName(Plist::string("Tele"));
        // Makes the newest snapshot equal to the row's start state, so a handler that compares
        // with the history sees the intended old value. The history now has more than the
        // baseline, hence the count taken next instead of Steps.
        model->PushModel();
        const int before = model->GetUndoModelCount();

        Send(c.id, c.value);
        // Both sides are narrowed to float, because a double such as 0.35 is not equal to the
        // float stored for it.
        EXPECT_FLOAT_EQ(float(c.field.get(*model)), float(c.stored));
        EXPECT_EQ(model->GetUndoModelCount() - before, c.steps);
        EXPECT_EQ(log.codes, c.codes);
        EXPECT_EQ(log.navigator, c.navigator ? 1 : 0);
        // The recorder took the count during the refresh. A refresh sent before the snapshot was
        // pushed would show one less than expected.
        for (const int snapshots : log.snapshotsAtRefresh)
            EXPECT_EQ(snapshots, before + c.steps) << "the undo step comes before the refresh";
        EXPECT_EQ(model->GetLensPresetName().isNull(), c.lensCleared);
        if (c.lensCleared) {
            // The snapshot pushed before the message still carries the name, so a null name shows
            // that index 0 is the new step and that it was taken after the clearing.
            EXPECT_TRUE(model->GetUndoRedoModel(0)->GetLensPresetName().isNull()) << "cleared before the undo step";
        }
        for (const auto& [outlet, shown] : c.shows)
            EXPECT_EQ(Shown(outlet), shown) << outlet;
    }
}

TEST_F(ControllerPanesTest, TogglesEnableTheControlsTheyGovern)
{
    Start();
    FreshHistory();
    // Written straight to the model, which leaves the controls as they were. What is checked below
    // is the work of the three handlers.
    model->HiliteEnabled = false;
    model->ImageAdjustmentsEnabled = false;
    model->GrainNoiseEnabled = false;
    Send(41, 1);
    Send(44, 1);
    // The grain is already off, and its handler must update the controls all the same.
    Send(49, 0);
    for (const char* outlet : {"_hiliteBoostSlider", "_hiliteBoostEditText", "_imageBrightnessSlider",
                               "_imageBrightnessEditText", "_imageContrastSlider", "_imageContrastEditText"})
        EXPECT_TRUE(Outlet(outlet).IsEnabled()) << outlet;
    EXPECT_FALSE(Outlet("_grainStrengthSlider").IsEnabled());
    EXPECT_FALSE(Outlet("_grainStrengthEditText").IsEnabled());
}

// ---- Class-wide brush values ---------------------------------------------------------------------

TEST_F(ControllerPanesTest, BrushValuesAreClampedShownAndNeverRecorded)
{
    // These settings are static and belong to no single model, so a row points to the variable
    // itself and expects no undo step.
    struct Case {
        int id;
        long value;
        int32_t* field;
        long stored;
        // Empty for the sizes and opacities that are stored without a redraw, such as 100 for
        // message 57 and 40 for message 60.
        std::vector<int> codes;
        const char* textField;
    } cases[] = {
        {57, 5000, &M::m_brushSize, 1000, {0}, "_maskBrushSizeTextField"},
        {57, 0, &M::m_brushSize, 1, {0}, "_maskBrushSizeTextField"},
        {57, 100, &M::m_brushSize, 100, {}, "_maskBrushSizeTextField"},
        {58, 36, &M::m_brushSize, 1000, {0}, "_maskBrushSizeTextField"},
        {59, -4, &M::m_brushFeather, 0, {0}, "_maskBrushFeatherTextField"},
        {60, 250, &M::m_brushOpacity, 100, {0}, "_maskBrushOpacityTextField"},
        {60, 40, &M::m_brushOpacity, 40, {}, "_maskBrushOpacityTextField"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.id << " value " << c.value);
        // FreshHistory works on a model, so the static values are restored separately. Otherwise
        // one row's value would be the next row's start.
        ResetClassWideValues();
        FreshHistory();
        // Typed sizes are held between 1 and 1000, so 5000 stores 1000 and 0 stores 1. Message 58
        // sends a slider position instead: the last one, 36, means 1000.
        Send(c.id, c.value);
        EXPECT_EQ(*c.field, c.stored);
        EXPECT_EQ(Shown(c.textField), c.stored) << "the field shows the stored value in every case";
        EXPECT_EQ(Steps(), 0);
        EXPECT_EQ(log.codes, c.codes);
        EXPECT_EQ(log.navigator, 0);
    }
    Send(57, 300);
    // A typed size moves the slider to the position given by the model's own conversion, because
    // the slider's scale differs from the size.
    EXPECT_EQ(Shown("_maskBrushSizeSlider"), M::MaskBrushSizeToControl(300));

    // Three flags with no dependent control to check. They too are set without touching the undo
    // history.
    Send(61, 1);
    Send(62, 1);
    Send(65, 1);
    EXPECT_TRUE(M::m_brushSizePressure && M::m_brushOpacityPressure && M::m_saveMaskAsAlpha);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(ControllerPanesTest, MaskModeCyclesTheButtonTitleAndShowApertureToggles)
{
    Start();
    // Titles after one, two and three messages. The third belongs to mode 0, so the cycle wraps
    // round after three modes.
    const std::vector<std::string> titles = {"(STR_MASK_MODE_PAINT_BLUR)", "(STR_MASK_MODE_PAINT_ERASE)",
                                             "(STR_MASK_MODE_PAINT_FOCUS)"};
    for (const std::string& title : titles) {
        Send(54, 1);
        EXPECT_EQ(Outlet("_maskPaintModeButton").Text(), title);
    }
    EXPECT_EQ(M::m_maskMode, 0);

    // Two messages, one behaviour: both flip the flag. No value is sent, so the handler has to
    // invert the current state and cannot copy one.
    for (const int message : {56, 95}) {
        log = {};
        // A copy taken before sending. The second round starts from the state the first one left,
        // so both directions are covered.
        const bool before = M::m_bShowAperture;
        Send(message);
        EXPECT_NE(M::m_bShowAperture, before);
        EXPECT_EQ(Outlet("_maskShowButton").Value(), M::m_bShowAperture ? 1.0 : 0.0);
        EXPECT_EQ(log.codes, std::vector<int>{0});
        EXPECT_EQ(log.navigator, 1);
    }
}

TEST_F(ControllerPanesTest, MaskResetFillsTheBrushMaskOfTheToolWithTheNeutralValue)
{
    Start();
    // Each tool paints into a cache of its own, and the reset must pick the right one: tool 6 the
    // auto brush, redrawn with code 8, and tool 5 the mask brush, redrawn with code 15.
    for (const int tool : {6, 5}) {
        FreshHistory();
        model->tool = tool;
        Send(53);
        // Cleared for each tool, so a pointer from the previous round cannot satisfy the check.
        LumakPSImageCache* mask = nullptr;
        if (tool == 6)
            model->GetAutoBrushCache(mask);
        else
            model->GetMaskBrushCache(mask);
        ASSERT_NE(mask, nullptr) << tool;
        // The ends of the first, middle and last rows are enough to notice a fill that stops early
        // or skips the end of a row.
        for (const int row : {0, mask->height / 2, mask->height - 1})
            for (const int column : {0, mask->width - 1})
                EXPECT_EQ(mask->GetData(row)[column], 127) << tool;
        EXPECT_EQ(Steps(), 1);
        EXPECT_EQ(log.codes, std::vector<int>{tool == 6 ? 8 : 15});
    }
}

// ---- Focus-bug list and drag edits ------------------------------------------------------------

TEST_F(ControllerPanesTest, TheFocusBugListInsertsSelectsTogglesAndDeletes)
{
    QImage own(4, 4, QImage::Format_RGBA8888);
    // The alpha of 200 makes the dimmed button recognizable later on: half of it is 100.
    own.fill(QColor(9, 9, 9, 200));
    kv2_registerFrameworkImage(KVMainDialogController::kAddButtonImage, kvtest::RasterOf(own));
    Start();
    FreshHistory();
    ui::Control& list = Outlet("_apertureList");
    ui::Control& add = Outlet("_apertureAddButton");
    ui::Control& del = Outlet("_apertureDelButton");

    // The new bug gets index 1 and becomes current. The list runs backwards, row = count - 1 -
    // index, so bug 1 is in row 0 and bug 0 in row 1.
    Send(17);
    EXPECT_EQ(model->focusBugCount, 2);
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.SelectedIndex(), 0) << "the newest bug is on top";
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(log.codes, std::vector<int>{2});
    EXPECT_EQ(log.navigator, 1);
    EXPECT_TRUE(del.IsEnabled());

    // The rows build on one another, starting with bug 1 current. Row 1 makes bug 0 current, its
    // on/off cell then turns bug 0 off, and row 0 turns to bug 1. Bug 0 therefore stays disabled
    // from the third entry on.
    struct Select {
        long row;
        // Sent as the extra argument of message 19. Column 0 is the on/off cell.
        double column;
        int current;
        bool firstEnabled;
        // Selecting and toggling in one click is a single undo step, not two.
        int steps;
    } selects[] = {
        {1, 1.0, 0, true, 1},   // by keyboard: only current
        {1, 1.0, 0, true, 0},   // the current row outside the on/off column: nothing
        {1, 0.0, 0, false, 1},  // the on/off cell of the current row toggles it
        {0, 0.0, 1, false, 1},  // another row's cell: current and toggled
        {-1, 1.0, 1, false, 0}, // a cleared selection names no bug
        {-1, 0.0, 1, false, 0},
        {7, 0.0, 1, false, 0},
    };
    for (const Select& s : selects) {
        SCOPED_TRACE(testing::Message() << "row " << s.row << " column " << s.column);
        const int before = model->GetUndoModelCount();
        Send(19, s.row, s.column);
        EXPECT_EQ(model->currentFocusBug, s.current);
        EXPECT_EQ(model->ApertureEnabled[0], s.firstEnabled);
        EXPECT_EQ(model->GetUndoModelCount() - before, s.steps);
        // Checked after rejected rows too: the list must return to the model's current bug and not
        // keep the row it was sent.
        EXPECT_EQ(list.SelectedIndex(), model->focusBugCount - 1 - model->currentFocusBug);
    }

    while (model->focusBugCount < M::kMaxFocusBugs)
        Send(17);
    // Taken with the list full, so the comparison isolates the one insertion that must be refused.
    const int before = model->GetUndoModelCount();
    Send(17);
    EXPECT_EQ(model->focusBugCount, M::kMaxFocusBugs);
    EXPECT_EQ(model->GetUndoModelCount(), before) << "a seventh bug changes nothing";
    EXPECT_FALSE(add.IsEnabled());
    ASSERT_NE(controller->AddButtonImage(), nullptr);
    // The button is drawn with an image of half the alpha while it is disabled: 200 becomes 100.
    EXPECT_EQ(kvtest::PixelOf(*controller->AddButtonImage(), 0, 0).alpha(), 100);

    // Deletes down to one bug, after which the two buttons have changed roles: adding is possible
    // again and deleting is not.
    while (model->focusBugCount > 1)
        Send(18);
    EXPECT_FALSE(del.IsEnabled());
    EXPECT_TRUE(add.IsEnabled());
    log = {};
    Send(18);
    EXPECT_EQ(model->focusBugCount, 1);
    EXPECT_TRUE(log.codes.empty()) << "the last bug stays";
    // The registered image is global and would otherwise be found by later tests.
    kv2_forgetFrameworkImages();
}

TEST_F(ControllerPanesTest, ApertureResetGivesTheCurrentBugItsDefaults)
{
    Start();
    FreshHistory();
    // Read from the model after the factory settings, so the test does not depend on the actual
    // default.
    const float defaultFeather = model->ApertureFeather[0];
    model->ApertureFeather[0] = 0.9f;
    Send(11);
    EXPECT_FLOAT_EQ(model->ApertureFeather[0], defaultFeather);
    // The pane must show the restored value, converted by the same function the controller offers
    // for percentages.
    EXPECT_EQ(Shown("_apertureFeatherSlider"), KVMainDialogController::ShownPercent(defaultFeather));
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(log.codes, std::vector<int>{2});
}

TEST_F(ControllerPanesTest, DragEditsCopyTheFocusBugIntoTheModelWithoutAnUndoStep)
{
    Start();
    FreshHistory();
    // Version 2 decides where the dragged blur goes: into BlurAmount2, with preview code 15 for
    // message 4.
    model->BlurVersion = 2;
    // The focus bug belongs to the preview. The drag messages carry no value, so the handlers read
    // the new settings from this object.
    KVFocusBug& bug = controller->PreviewView().FocusBug();
    bug.SetModel(model.get());
    const struct {
        int message;
        std::vector<int> codes;
    } edits[] = {{3, {2}}, {4, {15}}, {5, {2}}, {6, {2}}};
    for (const auto& edit : edits) {
        log = {};
        Send(edit.message);
        EXPECT_EQ(log.codes, edit.codes) << edit.message;
        EXPECT_EQ(log.navigator, 1) << edit.message;
    }
    // Each comparison covers one group of settings: the vignette, the blur and the aperture's
    // geometry.
    EXPECT_FLOAT_EQ(model->VignetteLightness, bug.GetVignetteLightness());
    EXPECT_FLOAT_EQ(model->BlurAmount2, bug.GetBlurAmount());
    EXPECT_FLOAT_EQ(model->ApertureWidth[0], bug.GetApertureWidth());
    EXPECT_EQ(Shown("_vignetteMidpointEditTextField"), KVMainDialogController::ShownPercent(bug.GetVignetteMidpoint()));
    EXPECT_EQ(Shown("_blurAmountSlider"), KVMainDialogController::ShownPercent(bug.GetBlurAmount()));
    EXPECT_EQ(Steps(), 0) << "the mouse up records the drag";
}

// ---- Resets, blur version and the refreshers ----------------------------------------------------

TEST_F(ControllerPanesTest, ResetsRefreshTheirPaneAndOptionsUseTheGeometryCodeForABoostedHighlight)
{
    Start();
    // Message 50 appears twice: without a boosted highlight it redraws with code 0, with one it
    // needs code 2.
    const struct {
        int message;
        bool boosted;
        std::vector<int> codes;
    } resets[] = {{21, false, {15}}, {34, false, {0}}, {50, false, {0}}, {50, true, {2}}};
    for (const auto& reset : resets) {
        FreshHistory();
        // Set after FreshHistory, which would overwrite it. The handler has to look at the
        // highlight before it resets it, since the code depends on the old state.
        model->HiliteEnabled = reset.boosted;
        model->HiliteBoost = reset.boosted ? 300 : 0;
        Send(reset.message);
        EXPECT_EQ(log.codes, reset.codes) << reset.message;
        EXPECT_EQ(log.navigator, 1) << reset.message;
        EXPECT_EQ(Steps(), 1) << reset.message;
    }
    // The boost was 300 before the last reset, so the slider must have been brought into line with
    // the model.
    EXPECT_EQ(Shown("_hiliteBoostSlider"), model->HiliteBoost);
}

TEST_F(ControllerPanesTest, TheBlurVersionGovernsTheIrisControlsAndTheMotionSlider)
{
    Start();
    EXPECT_EQ(Outlet("_apertureLabel").Text(), "Iris:");
    FreshHistory();
    // Starts at version 2, so the first message, which selects version 1, is a real change.
    model->BlurVersion = 2;
    const char* lensOnly[] = {"_lensPresetsPopUpButton", "_irisShapePopUpButton", "_irisCurvatureSlider",
                              "_irisCurvatureTextField", "_irisRotationSlider", "_irisRotationTextField",
                              "_apertureLabel", "_curvatureLabel", "_rotationLabel", "_previewLabel", "_lensLabel"};
    // The pop-up index is the version minus 1. Version 1 has a motion range of 0 to 100; version 2
    // runs from -100 to 100 and needs 200 slider positions.
    for (const auto& [value, version, enabled, maximum] :
         {std::tuple{0L, 1, false, 100.0}, {1L, 2, true, 200.0}}) {
        log = {};
        Send(27, value);
        EXPECT_EQ(model->BlurVersion, version);
        for (const char* outlet : lensOnly)
            EXPECT_EQ(Outlet(outlet).IsEnabled(), enabled) << outlet;
        EXPECT_TRUE(Outlet("_apertureHeadingLabel").IsEnabled()) << "the focus-bug pane's heading greys";
        EXPECT_EQ(Outlet("_blurMotionSlider").Maximum(), maximum);
        EXPECT_EQ(log.codes, std::vector<int>{0});
    }
    log = {};
    // Version 2 is already active, so this is no change. Indexes 2 and -1 would give versions 3
    // and 0, which do not exist.
    Send(27, 1);
    Send(27, 2);
    Send(27, -1);
    EXPECT_TRUE(log.codes.empty()) << "the same version, and an index outside the two, change nothing";
}

TEST_F(ControllerPanesTest, TheMaskingPaneEnablesTheSelectionBoxesAndTheAlphaOutputOnlyWhenTheyCanAct)
{
    Start();
    // The selection box depends on there being a selection, the invert box also on its being used.
    // The first case has the option on but no selection, so both stay disabled.
    for (const auto& [hasSelection, useSelection, selectionEnabled, invertEnabled] :
         {std::tuple{false, 1L, false, false}, {true, 1L, true, true}, {true, 0L, true, false}}) {
        FreshHistory();
        M::m_hasSelectionMask = hasSelection;
        // The opposite of what is about to be sent, so the message changes the setting in each
        // case.
        model->SelectionMaskAsDofMask = useSelection == 0;
        Send(63, useSelection);
        EXPECT_EQ(Outlet("_selectionMaskAsDofMaskCheckbox").IsEnabled(), selectionEnabled);
        EXPECT_EQ(Outlet("_invertSelectionMaskCheckbox").IsEnabled(), invertEnabled);
        EXPECT_FALSE(Outlet("_saveMaskAsAlphaCheckbox").IsEnabled()) << "no focus-mask cache was handed over";
    }
}

TEST_F(ControllerPanesTest, ADisabledImageHasHalfItsAlpha)
{
    QImage image(2, 1, QImage::Format_RGBA8888);
    image.setPixelColor(0, 0, QColor(10, 20, 30, 255));
    // A small odd alpha shows the rounding: half of 3 is 1.5 and becomes 2, just as half of 255
    // becomes 128. Plain integer division would give 1 and 127.
    image.setPixelColor(1, 0, QColor(10, 20, 30, 3));
    const plat::RasterImage raster = kvtest::RasterOf(image);
    const plat::RasterImage disabled = KVMainDialogController::CreateDisabledImage(raster);
    EXPECT_EQ(kvtest::PixelOf(disabled, 0, 0).alpha(), 128);
    EXPECT_EQ(kvtest::PixelOf(disabled, 1, 0).alpha(), 2);
    // The colour channels are left alone; only the alpha is halved.
    EXPECT_EQ(kvtest::PixelOf(disabled, 0, 0).red(), 10);
    EXPECT_EQ(kvtest::PixelOf(raster, 0, 0).alpha(), 255) << "the original stays";

    // Three channels mean there is no alpha to halve, so the samples have to come back unchanged.
    plat::RasterImage opaque;
    opaque.width = opaque.height = 1;
    opaque.depth = 8;
    opaque.colourMode = plat::kColourModeRGB;
    opaque.channels = 3;
    opaque.samples = {1, 2, 3};
    EXPECT_EQ(KVMainDialogController::CreateDisabledImage(opaque).samples, opaque.samples);
    // An image without pixels must pass through and give an empty result.
    EXPECT_TRUE(KVMainDialogController::CreateDisabledImage(plat::RasterImage()).samples.empty());
}

// ---- Lens presets --------------------------------------------------------------------------------

TEST_F(ControllerPanesTest, ALensPresetLoadsItsLensSettingsUnlessTheyAreTheCurrentOnes)
{
    std::filesystem::create_directories(std::getenv("KESTROVANE_SHARE_DIR"));
    std::string folder;
    GetLensPresetFolderPath(folder);
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directories(folder);
    // Two presets that differ in the number of blades and share the curvature, so the blades tell
    // which one was loaded.
    for (const auto& [name, blades] : {std::pair{"Portrait", 9}, {"Tele", 12}}) {
        M source(nullptr);
        source.FactoryDefaults();
        source.BlurShape2 = blades;
        source.BlurCurvature = 40;
        std::string bytes;
        // The return value 0 is success. The bytes are written to a file only after that.
        ASSERT_EQ(source.StoreToXMLPreset(bytes, nullptr, nullptr, &source, nullptr), 0);
        WriteFileText(folder + "/" + name + ".kvp", bytes);
    }
    // Comes after the files are written, because the model reads the folder when it is created.
    Start();
    ui::Control& popUp = Outlet("_lensPresetsPopUpButton");
    // The item for none plus the two presets.
    ASSERT_EQ(popUp.ItemCount(), 3);
    EXPECT_EQ(popUp.ItemTitle(1), "Portrait");
    EXPECT_EQ(popUp.ItemTitle(2), "Tele");

    FreshHistory();
    model->BlurVersion = 2;
    // Sending the message does not move the pop-up, so the test puts it where a user's choice
    // would have left it.
    popUp.Select(1);
    Send(28, 1);
    // The blades come from the file and not from the factory settings, and the name, the undo step
    // and the redraw follow from the same message.
    EXPECT_EQ(model->BlurShape2, 9);
    EXPECT_EQ(model->BlurCurvature, 40);
    EXPECT_EQ(model->GetLensPresetName().stringValue(), "Portrait");
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(log.codes, std::vector<int>{15});
    EXPECT_EQ(log.navigator, 0);
    EXPECT_EQ(Shown("_irisCurvatureTextField"), 40);
    EXPECT_EQ(popUp.SelectedIndex(), 1);

    // The lens settings still equal those of the preset. With the name removed, a handler that
    // applied it regardless would put the name back.
    model->SetLensPresetName(Plist());
    log = {};
    Send(28, 1);
    EXPECT_TRUE(model->GetLensPresetName().isNull()) << "the same settings: not even the name changes";
    // The item for none, one past the last item, and no selection: none of them names a preset.
    for (const long index : {0L, 3L, -1L})
        Send(28, index);
    EXPECT_TRUE(log.codes.empty());
    EXPECT_EQ(Steps(), 1);

    // The pop-up shows the model's lens preset, or none for a name not in the folder.
    for (const auto& [name, item] : {std::pair{"Tele", 2}, {"Gone", 0}}) {
        model->SetLensPresetName(Plist::string(name));
        // Message 27 refreshes only on a change of version, so the version is put back to 1 before
        // each switch to 2.
        model->BlurVersion = 1;
        Send(27, 1);
        EXPECT_EQ(popUp.SelectedIndex(), item) << name;
    }
    // Other tests count the pop-up's items and expect an empty lens folder.
    std::filesystem::remove_all(folder);
}

// ---- The presets pane ----------------------------------------------------------------------------

class PresetsPaneTest : public ControllerPanesTest {
protected:
    void SetUp() override
    {
        // The services have to be installed before the base class's Start builds the model at the
        // end of this method.
        ControllerPanesTest::SetUp();
        GetPresetFolderPath(folder);
        // Presets left from an earlier test would add rows to the list, and the tests compare the
        // complete list.
        DeleteFolder(folder);
        GetPresetFolderPath(folder);
        // 0.77 is the amount that the tests look for after loading, so this preset must not share
        // it with the other two.
        WritePreset("Alpha", "One", 0.77f);
        WritePreset("Alpha", "Two", 0.1f);
        WritePreset("", "Loose", 0.1f);
        // Last, because the model reads the preset folder as it is at that moment.
        Start();
    }

    void WritePreset(const std::string& category, const std::string& name, float blurAmount)
    {
        // An empty category puts the file directly into the preset folder. Such a loose preset has
        // no parent in the list, which the delete, edit and rename tests depend on.
        const std::string path = category.empty() ? folder : folder + "/" + category;
        std::filesystem::create_directories(path);
        M source(nullptr);
        source.FactoryDefaults();
        // Blur version 2 is the one that works with BlurAmount2, the field set next.
        source.BlurVersion = 2;
        source.BlurAmount2 = blurAmount;
        std::string bytes;
        ASSERT_EQ(source.StoreToXMLPreset(bytes, "Ann", "Soft", &source, nullptr), 0);
        WriteFileText(path + "/" + name + ".kvp", bytes);
    }
    // The list's rows as shown.
    std::vector<std::string> Rows()
    {
        // Only what is visible: the presets of a closed category are not among the rows.
        ui::Control& list = Outlet("_presetsList");
        std::vector<std::string> rows;
        for (int row = 0; row < list.ItemCount(); ++row)
            rows.push_back(list.ItemTitle(row));
        return rows;
    }
    void SelectRow(const std::string& title)
    {
        // Looked up by title, since opening, closing or reloading the tree shifts the row numbers.
        const std::vector<std::string> rows = Rows();
        const auto found = std::find(rows.begin(), rows.end(), title);
        ASSERT_NE(found, rows.end()) << title;
        controller->PresetsList().SelectedItem(int(found - rows.begin()));
    }
    void ExpandAlpha()
    {
        const std::vector<std::string> rows = Rows();
        // Opens the category through the list's own method. Tests about the user's way of opening
        // it use the control instead.
        controller->PresetsList().ExpandItemAtIndex(int(std::find(rows.begin(), rows.end(), "Alpha") - rows.begin()));
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(folder + "/" + relative); }

    std::string folder;
};

TEST_F(PresetsPaneTest, TheListShowsTheTreeAndADoubleClickLoadsAPresetOrBeepsOnACategory)
{
    // The category starts closed, and the loose preset comes before it.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Loose", "Alpha"}));
    ExpandAlpha();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Loose", "Alpha", "One", "Two"}));

    FreshHistory();
    SelectRow("Alpha");
    Send(72);
    // The count adds up over the whole test, so it must stay at 1 after the successful load and
    // reach 2 only with the last message.
    EXPECT_EQ(input.Beeps(), 1);
    EXPECT_TRUE(log.codes.empty());

    SelectRow("One");
    Send(72);
    EXPECT_FLOAT_EQ(model->BlurAmount2, 0.77f);
    // Loading has to reach the controls of the other panes: 0.77 in the model is 77 on the slider.
    EXPECT_EQ(Shown("_blurAmountSlider"), 77) << "every pane is refreshed";
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(input.Beeps(), 1);

    // A row of -1 clears the selection. Loading then beeps, as it does for a category.
    controller->PresetsList().SelectedItem(-1);
    Send(72);
    EXPECT_EQ(input.Beeps(), 2);
}

// What a user does with the list: a category opens by its triangle and by the keys; a double
// click beeps on a category and loads a preset.
TEST_F(PresetsPaneTest, ACategoryOpensByItsTriangleAndKeysAndADoubleClickLoadsItsPreset)
{
    ui::Control& list = Outlet("_presetsList");
    // Row 1 is the category, below the loose preset. These calls go through the control, so they
    // also cover its connection to the controller.
    list.UserToggleDisclosure(1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Loose", "Alpha", "One", "Two"}));
    FreshHistory();
    list.UserDoubleClick(1);
    EXPECT_EQ(input.Beeps(), 1);
    // With the category open, row 2 is its first preset.
    list.UserDoubleClick(2);
    EXPECT_FLOAT_EQ(model->BlurAmount2, 0.77f);
    EXPECT_EQ(input.Beeps(), 1);

    // The keys act on the selected row, so the category is chosen first.
    list.UserChoose(1);
    EXPECT_TRUE(list.UserDisclosureKey(Qt::Key_Left));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Loose", "Alpha"}));
    EXPECT_TRUE(list.UserDisclosureKey(Qt::Key_Plus));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Loose", "Alpha", "One", "Two"}));
    // Closing and opening again must not move the selection away from the category.
    EXPECT_EQ(list.ItemTitle(list.SelectedIndex()), "Alpha");
}

TEST_F(PresetsPaneTest, DeleteAsksWithTheTextsOfTheItemAndRemovesOnlyAfterTheDefaultButton)
{
    ScriptedSession session;
    ExpandAlpha();

    // Without a selection the handler neither asks nor beeps: the single beep counted below comes
    // from the loose preset.
    controller->PresetsList().SelectedItem(-1);
    Send(71);
    EXPECT_FALSE(controller->SubDialogOpen()) << "nothing selected: the cursor follows the tool again";

    SelectRow("Loose");
    Send(71);
    EXPECT_EQ(input.Beeps(), 1) << "a loose preset has no category to delete it from";
    EXPECT_TRUE(Exists("Loose.kvp"));

    std::vector<std::string> asked;
    // Runs inside each scripted question and keeps its message, so the texts can be compared in
    // order at the end.
    const auto question = [&asked](ui::Window& window) { asked.push_back(window.Outlet("_message")->Text()); };
    SelectRow("Two");
    // The answer has to be queued before the message is sent, because the dialog runs within it.
    session.script->Inspect(question).Click("_alternate");
    Send(71);
    EXPECT_TRUE(Exists("Alpha/Two.kvp"));

    // The same preset again, now confirmed, so the answer alone makes the difference.
    SelectRow("Two");
    session.script->Inspect(question).Click("_default");
    Send(71);
    EXPECT_FALSE(Exists("Alpha/Two.kvp"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Loose", "Alpha", "One"}));

    // The category still contains a preset and must go together with its contents.
    SelectRow("Alpha");
    session.script->Inspect(question).Click("_default");
    Send(71);
    EXPECT_FALSE(Exists("Alpha"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Loose"})) << "the deleted category leaves the list";
    EXPECT_EQ(asked, (std::vector<std::string>{"(STR_DELETE_PRESET_TITLE)", "(STR_DELETE_PRESET_TITLE)",
                                               "(STR_DELETE_CATEGORY_TITLE)"}));
    EXPECT_FALSE(controller->SubDialogOpen());
    // All scripted steps were used, so each expected question was really asked.
    EXPECT_TRUE(session.script->Finished());
}

TEST_F(PresetsPaneTest, EditAndRenameWithoutASelectedPresetInACategoryOpenNoDialogAndClearTheFlag)
{
    ScriptedSession session;
    bool opened = false;
    // A trap and not an answer: it runs only if a window opens, and this test expects it to stay
    // unused.
    session.script->Inspect([&opened](ui::Window&) { opened = true; });
    for (const int message : {69, 70}) {
        controller->PresetsList().SelectedItem(-1);
        Send(message);
        // The flag is set after Init, so a false value here means that the handler cleared it even
        // though it gave up early.
        EXPECT_FALSE(controller->SubDialogOpen()) << message;
        SelectRow("Loose");
        Send(message);
        EXPECT_FALSE(controller->SubDialogOpen()) << message << " without a parent";
    }
    EXPECT_FALSE(opened);
}

TEST_F(PresetsPaneTest, AddAndRenameRunThePresetDialogAndReloadTheList)
{
    ScriptedSession session;
    // Opened beforehand so that the presets added later can appear as rows, provided the reload
    // keeps the category open.
    ExpandAlpha();
    session.script->Type("_presetNameTextField", "Fresh").Click("_okButton");
    Send(68);
    EXPECT_TRUE(Exists("Alpha/Fresh.kvp"));
    EXPECT_FALSE(controller->SubDialogOpen());

    log = {};
    session.script->Type("_presetNameTextField", "Saved").Click("_okButton");
    // Saves through the same dialog as message 68 but also redraws the preview with code 0.
    Send(85);
    EXPECT_TRUE(Exists("Alpha/Saved.kvp"));
    EXPECT_EQ(log.codes, std::vector<int>{0}) << "the save command redraws after the dialog";

    SelectRow("One");
    session.script->Type("_presetNameTextField", "Renamed").Click("_okButton");
    // A rename must leave one file: the new name exists and the old one is gone.
    Send(70);
    EXPECT_TRUE(Exists("Alpha/Renamed.kvp"));
    EXPECT_FALSE(Exists("Alpha/One.kvp"));
    const std::vector<std::string> rows = Rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Renamed"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Fresh"), rows.end());
    EXPECT_TRUE(session.script->Finished());
}

} // namespace
} // namespace kvtest
