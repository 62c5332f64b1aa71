// The main dialog's window object: its outlets and layout, the modal run and its preferences, the
// own menu bar, every action and command it turns into messages, the presets list's hover
// preview, the focus-bug list's cells, the iris preview, the pointer and the timers.

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "DialogTestSupport.h"
#include "dialog/KV2FrameworkImages.h"
#include "dialog/KV2MainDialogActions.h"
#include "dialog/KV2MainDialogMac.h"
#include "dialog/KV2MainWindowFrame.h"
#include "dialog/KVMainDialogNibs.h"
#include "launch/DoMainDialog.h"
#include "photoshop/KVPhotoshopFilterBuild.h"
#include "platform/HostCommands.h"
#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ModalSessionDepth.h"
#include "shared/KVFilterBuild.h"
#include "shared/KVPreferences.h"
#include "support/RasterPixels.h"
#include "ui/Builders.h"
#include "ui/Modal.h"
#include "ui/TestScript.h"

namespace {

using ui::FourCharCode;

// The outlets the controller reads, by the nib that holds them.
const std::vector<std::pair<const char*, std::vector<const char*>>> kOutletsByNib = {
    {"KVMainDialog",
     {"_previewWell", "_toolbarView", "_panesWell", "_navigatorWell", "_spacerView", "_collapsiblePanesView",
      "_panesScrollView", "_collapsibleNavigatorPane", "_previewView", "_navView", "_presetImageView",
      "_applyButton", "_fitButton", "_oneToOneButton", "_twoToOneButton", "_fourToOneButton", "_panModeButton",
      "_zoomModeButton", "_focusBugModeButton", "_maskBrushModeButton", "_showPreviewCheckBox", "_logoButton"}},
    {"KVAperturePane",
     {"_apertureList", "_apertureAddButton", "_apertureDelButton", "_apertureBottomMarginView",
      "_apertureShapePopupButton", "_apertureFeatherSlider", "_apertureOpacitySlider",
      "_apertureFeatherEditTextField", "_apertureOpacityEditTextField"}},
    {"KVBlurPane",
     {"_blurAmountSlider", "_blurMotionSlider", "_blurAmountEditTextField", "_blurMotionEditTextField",
      "_blurMotionTypePopupButton", "_blurVersionPopUpButton", "_lensPresetsPopUpButton", "_irisShapePopUpButton",
      "_irisCurvatureSlider", "_irisRotationSlider", "_irisCurvatureTextField", "_irisRotationTextField",
      "_irisShapePreview", "_blurMotionTitle", "_irisQualityTitle", "_curvatureLabel", "_rotationLabel",
      "_previewLabel", "_lensLabel", "_apertureLabel"}},
    {"KVOptionsPane",
     {"_hiliteEnabledCheckBox", "_imageEnabledCheckBox", "_grainEnabledCheckBox", "_hiliteBoostSlider",
      "_imageBrightnessSlider", "_imageContrastSlider", "_grainStrengthSlider", "_hiliteBoostEditText",
      "_imageBrightnessEditText", "_imageContrastEditText", "_grainStrengthEditText"}},
    {"KVMaskingPane",
     {"_maskPaintModeButton", "_maskShowButton", "_maskBrushSizeSlider", "_maskBrushFeatherSlider",
      "_maskBrushOpacitySlider", "_maskBrushSizeTextField", "_maskBrushFeatherTextField",
      "_maskBrushOpacityTextField", "_maskBrushSizePressureCheckbox", "_maskBrushOpacityPressureCheckbox",
      "_selectionMaskAsDofMaskCheckbox", "_invertSelectionMaskCheckbox", "_saveMaskAsAlphaCheckbox"}},
    {"KVVignettePane",
     {"_vignetteLightnessSlider", "_vignetteMidpointSlider", "_vignetteLightnessEditTextField",
      "_vignetteMidpointEditTextField", "_vignetteBlendModeCheckBox", "_vignetteFollowsFocusBugCheckBox"}},
    {"KVPresetsPane", {"_presetsList", "_addPresetButton", "_deletePresetButton", "_presetsBottomMarginView"}},
};

// These are looked up in the menu nib and not in the window, because the menu bar is loaded
// separately and the dialog holds one only during a run under a sufficiently new host.
const std::vector<const char*> kMenuOutlets = {
    "_documentMenuItem",           "_applyMenuItem",             "_undoMenuItem",
    "_redoMenuItem",               "_focusBugOpacity20MenuItem", "_focusBugOpacity40MenuItem",
    "_focusBugOpacity60MenuItem",  "_focusBugOpacity80MenuItem", "_focusBugOpacity100MenuItem",
    "_focusBugGridAutoMenuItem",   "_focusBugGridOnMenuItem",    "_focusBugGridOffMenuItem",
};

// The frame is stored as a string and the other seven keys as booleans, the pane keys being the
// pane nibs' own names. SetUp empties this list, and one test expects a modal run to fill all of
// it again, so a newly stored setting has to be added here or it leaks from one test into the
// next.
const std::vector<std::string> kPreferenceKeys = {"MainWindowFrame", "NavigatorExpandedState", "KVAperturePane",
                                                  "KVBlurPane",      "KVOptionsPane",          "KVMaskingPane",
                                                  "KVVignettePane",  "KVPresetsPane"};

// Without() drops this number and all above it, whatever its caller asks to ignore, so exact
// comparisons do not depend on how often a GL pane reports something.
constexpr int kFirstPaneMessage = 10000;

// One recorded call of HandleMessage. Equality compares the double exactly, which works because
// the expected extras are small whole numbers such as 0.0 and 1.0.
struct Message {
    int message;
    long value;
    double extra;
    bool operator==(const Message&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison of message lists
// prints readable triples instead of raw bytes.
void PrintTo(const Message& m, std::ostream* out) { *out << "(" << m.message << ", " << m.value << ", " << m.extra << ")"; }

// Stands in for the controller: records every message and answers from a table (0 otherwise).
// Answers of 130 and 131 are made anew for each call, as the window object frees them.
class RecordingHandler : public LumakMessageHandler {
public:
    // The flag belongs to the base class, so it has to be assigned in the body: a constructor's
    // initializer list can name only the class's own members and its bases.
    RecordingHandler() { enabled = true; }
    long HandleMessage(int message, long value, double extra) override
    {
        messages.push_back({message, value, extra});
        // The hook runs after the message is recorded and before the answer is chosen, so a test
        // can look at the dialog exactly as it is when the message arrives.
        if (onMessage)
            onMessage(message);
        // The object travels through the integer return value, so long must be wide enough for a
        // pointer. With no tooltip set, control falls through to the table, and without an entry
        // there the window object gets 0, meaning no object.
        if (message == 130 && toolTip)
            return reinterpret_cast<long>(new plat::Plist(plat::Plist::string(*toolTip)));
        if (message == 131 && preview)
            return reinterpret_cast<long>(new plat::Plist(plat::Plist::data(*preview)));
        // Uses find and not the index operator, so asking for an unknown message does not add an
        // entry to the table.
        const auto found = answers.find(message);
        return found == answers.end() ? 0 : found->second;
    }
    // The window object's message numbers, without the cursor timer's and the window's becoming
    // main (and without the GL panes' own, 10000 and above).
    std::vector<int> Numbers() const
    {
        // Messages 2 and 128 depend on the clock and on the window system's activation, so a list
        // that contained them could differ from run to run.
        std::vector<int> numbers;
        for (const Message& m : Without({2, 128}))
            numbers.push_back(m.message);
        return numbers;
    }
    // Keeps the order of arrival, which lets callers compare the whole sequence and so also catch
    // a surplus, missing or swapped message. The list given adds to the fixed limit at 10000; an
    // empty list still removes the GL panes' messages.
    std::vector<Message> Without(std::initializer_list<int> ignored) const
    {
        std::vector<Message> kept;
        for (const Message& m : messages) {
            if (m.message < kFirstPaneMessage && std::find(ignored.begin(), ignored.end(), m.message) == ignored.end())
                kept.push_back(m);
        }
        return kept;
    }

    std::vector<Message> messages;
    std::map<int, long> answers;
    std::optional<std::string> toolTip;
    std::optional<std::vector<uint8_t>> preview;
    std::function<void(int)> onMessage;
};

// Makes a real encoded image in memory for the answers to message 131. Width and height differ, 8
// by 6, so a test that checks the decoded size would notice the two being swapped.
std::vector<uint8_t> SmallJpeg()
{
    plat::RasterImage raster;
    raster.width = 8;
    raster.height = 6;
    raster.depth = 8;
    raster.colourMode = plat::kColourModeRGB;
    raster.channels = 3;
    std::string error;
    // Allocation sizes the sample buffer from the fields set above, so it has to follow them and
    // precede the fill.
    EXPECT_TRUE(raster.Allocate(error)) << error;
    std::fill(raster.samples.begin(), raster.samples.end(), uint8_t(200));
    const auto source = plat::ImageSource::CreateWithRaster(std::move(raster), plat::kImageTypeJPEG);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(plat::EncodeImage(*source, plat::kImageTypeJPEG, {}, bytes, &error)) << error;
    return bytes;
}

// Timers of the modal-panel mode tick only inside a session.
class InsideSession {
public:
    // Entering and leaving are paired through the object's lifetime, so the session depth is
    // restored even when an ASSERT returns early from the test.
    InsideSession() { plat::EnterModalSession(); }
    ~InsideSession() { plat::LeaveModalSession(); }
};

// Both coordinates have a fraction on purpose: the pointer test expects whole numbers and so shows
// which way they are rounded.
ui::PointF PointerAt(const ui::Window&) { return {10.7, 5.2}; }

class MainDialogWindowTest : public testing::Test {
protected:
    // The nibs must be registered before a dialog can be built. The preferences and the host
    // version are shared by all tests in the process, so each test starts from no stored state and
    // from version 0, at which the dialog keeps the host's menus.
    void SetUp() override
    {
        KVMainDialogNibs::Register();
        ClearPreferences();
        gFilterHostVersion = 0;
    }
    // The builder failures, the pointer source and the host version are process-wide. They are
    // reset here and not in the tests that set them, so a test that stops at an ASSERT cannot
    // break the next one.
    void TearDown() override
    {
        ui::SetBuilderFailsForTesting(KVMainDialogNibs::kMainDialog, false);
        for (const char* pane : KVMainDialogNibs::kPanes)
            ui::SetBuilderFailsForTesting(pane, false);
        ui::Window::SetPointerSource(nullptr);
        gFilterHostVersion = 0;
    }

    // Puts an empty property list under each key. Tests of the default layout count on that
    // reading as no stored value, and on the synchronize making it visible to the separate
    // preferences object the dialog uses.
    static void ClearPreferences()
    {
        KVPreferences preferences;
        for (const std::string& key : kPreferenceKeys)
            preferences.putPropertyList(key, plat::Plist());
        preferences.synchronize();
    }

    // Builds a dialog wired to the fixture's handler. A helper that returns a value cannot use
    // ASSERT, so callers must check for null themselves. Several dialogs made in one test share
    // the same handler and therefore one message log, which is why loops clear it between cases.
    std::unique_ptr<KV2MainDialogMac> Dialog()
    {
        auto dialog = KV2MainDialogMac::init();
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            dialog->setEventHandler(&handler);
        return dialog;
    }

    // Reads the names from the top of the stack's index order, so a pane that failed to load shows
    // up as a shorter list and not as a gap.
    static std::vector<std::string> PaneNames(KV2MainDialogMac& dialog)
    {
        std::vector<std::string> names;
        for (int index = 0; index < dialog.collapsiblePanesView().numberOfPanes(); ++index)
            names.push_back(dialog.collapsiblePanesView().collapsibleViewAtIndex(index)->name());
        return names;
    }

    // The index counts stacked panes from 0 and leaves out the navigator. Pane numbers in commands
    // and in message 129 start with 1 for the navigator, so a stacked pane's number is its index
    // plus 2: pane number 4 is index 2.
    static bool PaneExpanded(KV2MainDialogMac& dialog, int stackIndex)
    {
        return dialog.collapsiblePanesView().collapsibleViewAtIndex(stackIndex)->isExpanded();
    }

    // Centred on the screen, within the pixel the window system rounds to.
    static bool Centred(const ui::RectF& frame)
    {
        const ui::RectF screen = ui::Window::ScreenRect();
        return std::abs(frame.x - (screen.x + (screen.width - frame.width) / 2)) <= 1.0 &&
               std::abs(frame.y - (screen.y + (screen.height - frame.height) / 2)) <= 1.0;
    }

    // Dialogs keep a pointer to this handler. As a fixture member it outlives the dialogs that
    // tests hold in local variables, and those that a derived fixture holds as members.
    RecordingHandler handler;
};

// ---- Outlets and layout ----------------------------------------------------------------------

TEST_F(MainDialogWindowTest, EveryOutletExistsInItsNibAndTheWindowHasNoDefaultButton)
{
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    for (const auto& [nib, outlets] : kOutletsByNib) {
        // Loading the nib alone proves that the outlet lives in this nib; asking the dialog
        // afterwards proves that its lookup also reaches into the panes' separate windows.
        const std::unique_ptr<ui::Window> window = ui::LoadNib(nib);
        ASSERT_NE(window, nullptr) << nib;
        for (const char* outlet : outlets) {
            EXPECT_NE(window->Outlet(outlet), nullptr) << nib << " " << outlet;
            EXPECT_NE(dialog->Outlet(outlet), nullptr) << outlet;
        }
    }
    const std::unique_ptr<ui::MenuBar> menu = ui::LoadMenuNib(KVMainDialogNibs::kMenu);
    ASSERT_NE(menu, nullptr);
    for (const char* outlet : kMenuOutlets)
        EXPECT_NE(menu->Outlet(outlet), nullptr) << outlet;
    EXPECT_GT(dialog->presetsListMenu().ItemCount(), 0);
    EXPECT_EQ(dialog->Outlet("_presetsList")->ContextMenu(), &dialog->presetsListMenu());
    EXPECT_NE(dialog->previewView(), nullptr);
    EXPECT_NE(dialog->navView(), nullptr);
    EXPECT_EQ(dialog->window().DefaultButton(), nullptr);
    // An unknown name yields null and not a failure, which other checks here use to tell that a
    // pane is absent.
    EXPECT_EQ(dialog->Outlet("_noSuchOutlet"), nullptr);
}

TEST_F(MainDialogWindowTest, EveryBoundControlAndCommandNamesAnActionOfTheTable)
{
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    // Bindings refer to outlets and actions by name, so the compiler cannot catch a misspelling in
    // the tables. This walk resolves each name against the built dialog and the action table.
    for (const KV2ControlBinding& binding : KV2MainDialogActions::ControlBindings()) {
        EXPECT_NE(dialog->Outlet(binding.outlet), nullptr) << binding.outlet;
        EXPECT_NE(KV2MainDialogActions::Find(binding.action), nullptr) << binding.action;
        // An empty name means the control has no double-click action, so there is nothing to look
        // up.
        if (!binding.doubleAction.empty()) {
            EXPECT_NE(KV2MainDialogActions::Find(binding.doubleAction), nullptr) << binding.doubleAction;
        }
    }
    for (const KV2Command& command : KV2MainDialogActions::Commands())
        EXPECT_NE(KV2MainDialogActions::Find(command.action), nullptr) << command.action;
    for (const KV2Action& action : KV2MainDialogActions::Actions()) {
        // Here absence is a null pointer and not an empty string; both the outlet and the twin are
        // optional for an action.
        if (action.outlet) {
            EXPECT_NE(dialog->Outlet(action.outlet), nullptr) << action.name;
        }
        if (action.twin) {
            EXPECT_NE(dialog->Outlet(action.twin), nullptr) << action.name;
        }
    }
}

TEST_F(MainDialogWindowTest, TheGLPanesSitInTheirWellsAndThePanesInAScrollView)
{
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    // Gives an empty string for an outlet without a container, so a wrong layout is reported as a
    // name mismatch. The outlet itself must exist, as it is used without a check.
    auto containerOf = [&dialog](const char* outlet) {
        const ui::Control* container = dialog->Outlet(outlet)->Container();
        return container ? container->Name() : std::string();
    };
    EXPECT_EQ(containerOf("_previewView"), "_previewWell");
    EXPECT_EQ(containerOf("_navView"), "_navigatorWell");
    EXPECT_EQ(containerOf("_presetImageView"), "_navigatorWell");
    EXPECT_EQ(containerOf("_navigatorWell"), "_collapsibleNavigatorPane");
    EXPECT_EQ(containerOf("_collapsibleNavigatorPane"), "_panesWell");
    EXPECT_EQ(containerOf("_collapsiblePanesView"), "_panesScrollView");
    EXPECT_EQ(dialog->Outlet("_panesScrollView")->Kind(), ui::ControlKind::ScrollView);
    EXPECT_EQ(containerOf("_panesScrollView"), "_panesWell");
    EXPECT_EQ(containerOf("_applyButton"), "_toolbarView");
}

TEST_F(MainDialogWindowTest, ThePanesStackInTheirOrderAndAFailingPaneMovesTheLaterOnesUp)
{
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(PaneNames(*dialog), std::vector<std::string>(KVMainDialogNibs::kPanes.begin(), KVMainDialogNibs::kPanes.end()));

    // The switch has to be set before the second dialog is made, because the panes are built
    // during init. The first dialog is already complete and stays unaffected.
    ui::SetBuilderFailsForTesting("KVOptionsPane", true);
    auto withoutOptions = Dialog();
    ASSERT_NE(withoutOptions, nullptr);
    EXPECT_EQ(PaneNames(*withoutOptions), (std::vector<std::string>{"KVAperturePane", "KVBlurPane", "KVMaskingPane",
                                                                     "KVVignettePane", "KVPresetsPane"}));
    // A pane that fails to load does not stop the dialog: its outlets read as null, while those of
    // the panes after it still resolve.
    EXPECT_EQ(withoutOptions->Outlet("_grainStrengthSlider"), nullptr);
    EXPECT_NE(withoutOptions->Outlet("_maskShowButton"), nullptr);
    // Pane number 4 is now the masking pane.
    withoutOptions->toggleCollapsiblePane(4);
    EXPECT_FALSE(PaneExpanded(*withoutOptions, 2));
    // The value is the pane number as given, 4, and the extra is the new state: 0.0 for collapsed,
    // 1.0 for expanded. Numbering follows the panes actually loaded, so 4 minus 2 gives index 2,
    // the masking pane here.
    EXPECT_EQ(handler.messages.back(), (Message{129, 4, 0.0}));
}

TEST_F(MainDialogWindowTest, AMainNibThatCannotBeLoadedGivesNoWindowObject)
{
    // Unlike a missing pane, a missing main window leaves nothing to attach to, so init gives null
    // and callers must be ready for that.
    ui::SetBuilderFailsForTesting(KVMainDialogNibs::kMainDialog, true);
    EXPECT_EQ(KV2MainDialogMac::init(), nullptr);
}

TEST_F(MainDialogWindowTest, ThePaintersStyleTheWells)
{
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    // Expected drawing for a rectangle of 100 by 40. The toolbar's line lies at y 39, the last row
    // inside the rectangle. The bottom margin's separators sit at x 26 and 52 and end at y 24 even
    // though the rectangle is taller, so they are fixed positions and not fractions of its size.
    const std::vector<std::pair<const char*, std::vector<std::string>>> expected = {
        {"_toolbarView", {"fill 0 0 100 40 #2f2f2f", "line 0 39 99 39 #8e8e8e"}},
        {"_navigatorWell", {"fill 0 0 100 40 #4e4e4e", "frame 0 0 100 40 #8e8e8e"}},
        {"_previewWell", {"frame 0 0 100 40 #8e8e8e"}},
        {"_collapsibleNavigatorPane", {}},
        {"_presetsBottomMarginView",
         {"frame 0 0 100 40 #8e8e8e", "line 26 1 26 24 #8e8e8e", "line 52 1 52 24 #8e8e8e"}},
    };
    for (const auto& [outlet, operations] : expected) {
        // The canvas appends to its list of operations, so each outlet needs a fresh one.
        ui::RecordingCanvas canvas;
        dialog->Outlet(outlet)->Paint(canvas, {0, 0, 100, 40});
        EXPECT_EQ(canvas.operations, operations) << outlet;
    }
}

// ---- The modal run ---------------------------------------------------------------------------

TEST_F(MainDialogWindowTest, TheModalRunEndsWithTheResultOfApplyOrCancel)
{
    enum class Gesture { Apply, Cancel, CancelButton, CloseBox, Nothing };
    // The answer is what the controller returns for both apply and cancel. The result is what
    // doModal returns: 1 for applied, 2 for cancelled, 0 when the run ended without either. The
    // last member tells whether the gesture itself closed the dialog.
    struct Case {
        Gesture gesture;
        long answer;
        int result;
        bool closedByIt;
    };
    const Case cases[] = {
        {Gesture::Apply, 1, 1, true},      {Gesture::Apply, 0, 2, true},       // a failed apply ends as cancel
        {Gesture::Cancel, 1, 2, true},     {Gesture::Cancel, 0, 0, false},     // the dialog stays open
        {Gesture::CancelButton, 1, 2, true}, {Gesture::CancelButton, 0, 0, false},
        {Gesture::CloseBox, 0, 0, false}, {Gesture::Nothing, 0, 0, false},   // an exhausted script
    };
    for (const Case& c : cases) {
        handler.messages.clear();
        // Message 0 asks the controller to apply and message 1 asks whether cancelling is allowed.
        // A refused apply still closes with result 2, whereas a refused cancel closes nothing.
        handler.answers = {{0, c.answer}, {1, c.answer}};
        // A new dialog for each case, so that the result of one run cannot be taken for that of
        // the next.
        auto dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        kvtest::ScriptedSession session;
        if (c.gesture == Gesture::Apply)
            session.script->Click("_applyButton");
        else if (c.gesture == Gesture::Cancel)
            session.script->Key("", ui::kKeyEscape);
        else if (c.gesture == Gesture::CancelButton)
            session.script->Click("_cancelButton");
        else if (c.gesture == Gesture::CloseBox)
            session.script->CloseBox();
        // Starts as true because the inspection may not take place when the gesture has already
        // ended the run. The value is therefore checked below only for gestures that leave the
        // dialog open.
        bool visibleAfterGesture = true;
        session.script->Inspect([&](ui::Window& window) { visibleAfterGesture = window.IsVisible(); });
        EXPECT_EQ(dialog->doModal(), c.result) << int(c.gesture) << " " << c.answer;
        // Holds for result 0 as well: when the script is exhausted the run ends and the window is
        // hidden, although no button closed it.
        EXPECT_FALSE(dialog->window().IsVisible());
        if (!c.closedByIt) {
            EXPECT_TRUE(visibleAfterGesture) << int(c.gesture);
        }
        EXPECT_FALSE(dialog->cursorTimerRunning());
    }
}

TEST_F(MainDialogWindowTest, WithoutStoredPreferencesTheWindowIsCentredAndEverythingExpanded)
{
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    // The frame is settled during init, before any run, so it can be checked on a dialog that has
    // not been shown.
    EXPECT_TRUE(Centred(dialog->window().Frame()));
    kvtest::ScriptedSession session;
    bool allExpanded = false;
    // The states are read inside the run because stored pane states take effect there.
    session.script->Inspect([&](ui::Window&) {
        allExpanded = dialog->isNavigatorPaneExpanded();
        for (int index = 0; index < 6; ++index)
            allExpanded = allExpanded && PaneExpanded(*dialog, index);
    });
    // Besides applying the stored states, the run writes the current ones back at its end, which
    // is what the rest of this test reads.
    dialog->doModal();
    EXPECT_TRUE(allExpanded);

    // After a run every key holds the state.
    KVPreferences preferences;
    // A return value of 0 means that the key was found, so this loop checks presence and not the
    // values.
    for (const std::string& key : kPreferenceKeys) {
        plat::Plist value;
        EXPECT_EQ(preferences.getPropertyList(key, value), 0) << key;
    }
    plat::Plist frame;
    std::string text;
    ASSERT_EQ(preferences.getString("MainWindowFrame", frame), 0);
    ASSERT_TRUE(frame.getString(text));
    // Compares through Parse and not as text, so the check covers the round trip: what one run
    // stores must lead the next dialog to the same frame.
    EXPECT_EQ(KV2MainWindowFrame::Parse(text, ui::Window::ScreenRect()), dialog->window().Frame()) << text;
}

TEST_F(MainDialogWindowTest, StoredStatesCollapseThePanesWithoutMessage129AndAreStoredAgain)
{
    {
        // Uses its own scope so that the preferences are written and released before init reads
        // them. Only three keys are stored; the other panes must fall back to expanded.
        KVPreferences preferences;
        preferences.putBool("NavigatorExpandedState", false);
        preferences.putBool("KVPresetsPane", false);
        preferences.putBool("KVBlurPane", true);
        preferences.synchronize();
    }
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    kvtest::ScriptedSession session;
    std::vector<bool> expanded;
    session.script->Inspect([&](ui::Window&) {
        expanded.push_back(dialog->isNavigatorPaneExpanded());
        for (int index = 0; index < 6; ++index)
            expanded.push_back(PaneExpanded(*dialog, index));
    });
    dialog->doModal();
    // The navigator comes first and the six stacked panes follow in order. The first false is the
    // navigator's stored value, the last is the presets pane at index 5, and the four panes
    // without a key count as true just like the blur pane that has one.
    EXPECT_EQ(expanded, (std::vector<bool>{false, true, true, true, true, true, false}));
    const std::vector<int> numbers = handler.Numbers();
    // Restoring a state is not a user's action, so the controller must not hear of it; otherwise
    // it would take each start of the dialog for a series of toggles.
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 129), 0);
    KVPreferences preferences;
    // Both start with the opposite of what is expected, so a read that leaves its argument
    // untouched cannot pass.
    bool navigator = true;
    bool presets = true;
    EXPECT_EQ(preferences.getBool("NavigatorExpandedState", navigator), 0);
    EXPECT_EQ(preferences.getBool("KVPresetsPane", presets), 0);
    EXPECT_FALSE(navigator);
    EXPECT_FALSE(presets);
}

TEST_F(MainDialogWindowTest, AMalformedOrOffScreenFrameCountsAsMissing)
{
    const ui::RectF screen = ui::Window::ScreenRect();
    // The stored text holds the frame followed by the screen it was saved on, eight numbers in
    // all, as the handwritten strings below show.
    const std::string onScreen = KV2MainWindowFrame::Format({100, 50, 900, 640}, screen);
    // The flag tells whether the frame is accepted. Refused are four numbers instead of eight, a
    // word among them, a ninth number, a width of zero or below, a frame starting 10 beyond the
    // right edge of the screen, a number too large to read, and an empty text. A refused text is
    // dropped whole and the window is centred, with no attempt to save the parts that could be
    // read.
    const std::vector<std::pair<std::string, bool>> cases = {
        {onScreen, true},
        {"100 50 900 640", false},
        {"100 50 900 abc 0 0 1440 900", false},
        {onScreen + " 7", false},
        {"100 50 0 640 0 0 1440 900", false},
        {"100 50 -900 640 0 0 1440 900", false},
        {KV2MainWindowFrame::Format({screen.x + screen.width + 10, 50, 900, 640}, screen), false},
        {"99999999999999999999 50 900 640 0 0 1440 900", false},
        {"", false},
    };
    for (const auto& [text, kept] : cases) {
        {
            // Written and synchronized before the dialog is made, since init is what reads the
            // frame.
            KVPreferences preferences;
            preferences.putString("MainWindowFrame", plat::Plist::string(text));
            preferences.synchronize();
        }
        auto dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        const ui::RectF frame = dialog->window().Frame();
        if (kept)
            EXPECT_EQ(frame, (ui::RectF{100, 50, 900, 640})) << text;
        else
            EXPECT_TRUE(Centred(frame)) << text;
    }
}

// ---- The own menu bar ------------------------------------------------------------------------

TEST_F(MainDialogWindowTest, OnlyAHostAboveItsBuildsThresholdGetsTheOwnMenuBarForTheRun)
{
    struct Row {
        const KVFilterBuild& build;
        unsigned version;
        bool own;
    };
    // The reference is taken before the loop installs another build, as it is also what the loop
    // reinstalls after each run.
    const KVFilterBuild& editPlugin = KVFilterBuild::Current();
    // Two rows on either side of each build's threshold: the edit plug-in's menu bar appears at
    // 300 and not at 299, the other build's at 3072 and not at 3071.
    const Row rows[] = {{editPlugin, 299, false},
                        {editPlugin, 300, true},
                        {KVPhotoshopFilterBuild(), 3071, false},
                        {KVPhotoshopFilterBuild(), 3072, true}};
    for (const Row& row : rows) {
        const unsigned version = row.version;
        // The build and the host version must both be in place before the dialog is made and run,
        // since together they decide whether it brings its own menus.
        KVFilterBuild::Install(row.build);
        gFilterHostVersion = version;
        handler.messages.clear();
        auto dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        // Both marks are set before the run, when no menu bar exists yet. The window object has to
        // remember them and apply them once the bar is loaded: mode 2 ticks the grid's On item,
        // and opacity 3 ticks the 60 percent item.
        dialog->setGridModeMenuItemCheck(2);
        dialog->setBugOpacityMenuItemCheck(3);
        kvtest::ScriptedSession session;
        bool hadMenuBar = false;
        std::vector<bool> marks;
        std::string undoTitle;
        bool redoItemLeft = true;
        session.script->Inspect([&](ui::Window& window) {
            hadMenuBar = window.CurrentMenuBar() != nullptr && window.CurrentMenuBar() == dialog->menuBar();
            for (const char* outlet : {"_focusBugGridAutoMenuItem", "_focusBugGridOnMenuItem",
                                       "_focusBugOpacity60MenuItem", "_focusBugOpacity100MenuItem"}) {
                const ui::MenuItem* item = dialog->MenuOutlet(outlet);
                // A missing item counts as not ticked, so the runs without a menu bar yield four
                // times false and not a crash.
                marks.push_back(item && item->IsChecked());
            }
            // False in all rows, but for two reasons: without a menu bar there is no item, and
            // with one the separate redo item has been taken out, since the undo item serves for
            // both by changing its title.
            redoItemLeft = dialog->MenuOutlet("_redoMenuItem") != nullptr;
            dialog->enableRedo(true);
            if (const ui::MenuItem* undo = dialog->MenuOutlet("_undoMenuItem"))
                undoTitle = undo->Title();
        });
        dialog->doModal();
        // Reinstalled right after the run, so that the following row and the following tests do
        // not find the other build installed.
        KVFilterBuild::Install(editPlugin);
        const bool own = row.own;
        EXPECT_EQ(hadMenuBar, own) << version;
        const std::vector<int> numbers = handler.Numbers();
        // The controller receives message 133 once per run that brings its own menu bar and not at
        // all otherwise.
        EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 133), own ? 1 : 0) << version;
        EXPECT_EQ(marks, own ? (std::vector<bool>{false, true, true, false}) : std::vector<bool>(4, false));
        EXPECT_EQ(undoTitle, own ? "Redo" : "") << version;
        EXPECT_FALSE(redoItemLeft);
        EXPECT_EQ(dialog->menuBar(), nullptr) << "the host's menus come back after the run";
        EXPECT_EQ(dialog->window().CurrentMenuBar(), nullptr);
        // enableRedo(true) inside the run also switches on the flag that the undo command checks,
        // and it does so whether or not there is an item to update.
        EXPECT_TRUE(dialog->undoMenuEnabled()) << "the undo flag is kept without the menu bar too";
    }
}

TEST_F(MainDialogWindowTest, TheApplyItemIsValidatedBeforeItsMenuOpensAndBeforeAKeyFires)
{
    // For the build installed by default, 300 is the lowest version tested that gives the dialog
    // its own menu bar, without which there would be no apply item to look at.
    gFilterHostVersion = 300;
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    kvtest::ScriptedSession session;
    std::vector<bool> applyEnabled;
    std::vector<int> cancelKeyMessages;
    session.script->Inspect([&](ui::Window& window) {
        ui::MenuItem* apply = dialog->MenuOutlet("_applyMenuItem");
        // Inside the lambda an ASSERT leaves only this step. The vectors then stay empty, and the
        // comparisons after the run fail.
        ASSERT_NE(apply, nullptr);
        dialog->Outlet("_applyButton")->SetEnabled(false);
        // Changing the button does not touch the menu item. The item takes over the button's state
        // when its menu is about to open, so this call has to come before reading it.
        apply->Owner().WillOpen();
        applyEnabled.push_back(apply->IsEnabled());
        // A disabled item refuses to be chosen, so apply cannot be reached through the menu while
        // the button is off.
        EXPECT_FALSE(apply->Owner().UserChoose(*apply));
        dialog->Outlet("_applyButton")->SetEnabled(true);
        apply->Owner().WillOpen();
        applyEnabled.push_back(apply->IsEnabled());
        // Control-W is the Cancel item's key: it reaches the window object as 'clos'.
        handler.messages.clear();
        // The handler has no answer for message 1 and so returns 0, which keeps the dialog open:
        // the key is handled although nothing closes.
        EXPECT_TRUE(window.UserKeyEquivalent('W', ui::kModifierControl));
        cancelKeyMessages = handler.Numbers();
    });
    dialog->doModal();
    EXPECT_EQ(applyEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(cancelKeyMessages, std::vector<int>{1});
}

// ---- Commands, keys and actions --------------------------------------------------------------

TEST_F(MainDialogWindowTest, MenuCommandsSendTheirMessages)
{
    // The handled flag is the command's return value. An unhandled command must also leave the
    // message list empty, so a refused command has no side effect on the controller.
    struct Case {
        const char* command;
        int index;
        bool undoEnabled;
        bool applyEnabled;
        bool handled;
        std::vector<Message> messages;
    };
    // For the opacity command index 3 gives 60, while 7 and 1 both give 100, so an index without a
    // step of its own ends at full opacity. The undo and apply commands check their enabled state
    // themselves and do not rely on a disabled menu item. Codes shorter than four letters are
    // padded with blanks.
    const std::vector<Case> cases = {
        {"fbOP", 3, false, true, true, {{8, 60, 0}}},
        {"fbOP", 7, false, true, true, {{8, 100, 0}}},
        {"fbOP", 1, false, true, true, {{8, 100, 0}}},
        {"fbGR", 2, false, true, true, {{10, 2, 0}}},
        {"Pnel", 1, false, true, true, {{129, 1, 0.0}}},
        {"Pnel", 3, false, true, true, {{129, 3, 0.0}}},
        {"undo", 0, true, true, true, {{89, 0, 0}}},
        {"undo", 0, false, true, false, {}},
        {"ok  ", 0, false, false, false, {}},
        {"ok  ", 0, false, true, true, {{0, 0, 0}}},
        {"clos", 0, false, true, true, {{1, 0, 0}}},
        {"Bach", 0, false, true, false, {}},
        {"none", 0, false, true, false, {}},
        {"Zin ", 0, false, true, true, {{91, 0, 0}}},
        {"Zout", 0, false, true, true, {{92, 0, 0}}},
        {"ahlp", 0, false, true, true, {{117, 0, 0}}},
        {"abou", 0, false, true, true, {{83, 0, 0}}},
        {"RstA", 0, false, true, true, {{90, 0, 0}}},
        {"Impt", 0, false, true, true, {{132, 0, 0}}},
        {"fbIN", 0, false, true, true, {{9, 0, 0}}},
        {"DsIn", 0, false, true, true, {{105, 0, 0}}},
        {"mvVG", 0, false, true, true, {{115, 0, 0}}},
        {"copy", 0, false, true, false, {}}, // no text field has the focus
    };
    for (const Case& c : cases) {
        // Each case gets a new dialog, since toggled panes and the undo flag would otherwise carry
        // over from one command to the next.
        auto dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        dialog->enableUndo(c.undoEnabled);
        dialog->Outlet("_applyButton")->SetEnabled(c.applyEnabled);
        handler.messages.clear();
        // FourCharCode takes an array like a string literal, so the four letters are followed by
        // the terminating zero.
        const uint32_t id = FourCharCode({c.command[0], c.command[1], c.command[2], c.command[3], 0});
        EXPECT_EQ(dialog->handleMenuCommand({id, c.index}), c.handled) << c.command << " " << c.index;
        // The log is compared unfiltered: the window is not shown here, so neither the cursor
        // timer nor the change to main adds messages.
        EXPECT_EQ(handler.messages, c.messages) << c.command << " " << c.index;
    }
}

TEST_F(MainDialogWindowTest, TheHostsPreferencesCommandOpensThePreferencesInTheEditorsBuildOnly)
{
    const KVFilterBuild& editPlugin = KVFilterBuild::Current();
    for (const bool editorBuild : {false, true}) {
        // Installed before the dialog is made, so the whole life of the dialog falls under one
        // build.
        KVFilterBuild::Install(editorBuild ? KVPhotoshopFilterBuild() : editPlugin);
        auto dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        handler.messages.clear();
        // Sent by the host's menu while the dialog runs, as the stand-in's Preferences item does.
        bool taken = false;
        kvtest::ScriptedSession session;
        session.script->Inspect([&](ui::Window&) { taken = plat::SendHostCommand(FourCharCode("pref")); });
        dialog->doModal();
        EXPECT_EQ(taken, editorBuild);
        EXPECT_EQ(std::count(handler.messages.begin(), handler.messages.end(), Message{84, 0, 0}), editorBuild ? 1 : 0);
        // The dialog takes host commands only while it runs. If it stayed registered afterwards, a
        // later command would reach a dialog that has already ended.
        EXPECT_FALSE(plat::SendHostCommand(FourCharCode("pref"))) << "nobody takes it after the run";
    }
    KVFilterBuild::Install(editPlugin);
}

TEST_F(MainDialogWindowTest, PaneCommandsToggleThePaneOfTheirItem)
{
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    // A copy of the frame before any toggling, against which the later frames are measured.
    const ui::RectF scroll = dialog->panesScrollView().frame();
    EXPECT_TRUE(dialog->handleMenuCommand({FourCharCode("Pnel"), 1}));
    EXPECT_FALSE(dialog->isNavigatorPaneExpanded());
    // Headless the navigator's animation applies at once; the panes take the height it gives up.
    const double given = dialog->collapsibleNavigatorPane().expandedHeight - LMWCollapsibleView::kCollapsedHeight;
    // The height grows by exactly what the navigator gives up, and y falls by the same amount
    // below, so y plus height stays the same: one edge of the scroll view is fixed and only the
    // other moves.
    EXPECT_EQ(dialog->panesScrollView().frame().height, scroll.height + given);
    EXPECT_EQ(dialog->panesScrollView().frame().y, scroll.y - given);
    EXPECT_TRUE(dialog->handleMenuCommand({FourCharCode("Pnel"), 1}));
    // Exact equality shows that collapsing and expanding leave no drift behind.
    EXPECT_EQ(dialog->panesScrollView().frame(), scroll);
    EXPECT_TRUE(dialog->handleMenuCommand({FourCharCode("Pnel"), 3}));
    EXPECT_FALSE(PaneExpanded(*dialog, 1));
    // The extra reports the state after each toggle: the navigator collapses with 0.0 and comes
    // back with 1.0, then pane number 3, at index 1, collapses.
    EXPECT_EQ(handler.Without({2, 128}),
              (std::vector<Message>{{129, 1, 0.0}, {129, 1, 1.0}, {129, 3, 0.0}}));

    // Saving a preset opens the options pane first, without message 129.
    dialog->collapsiblePanesView().togglePaneAtIndex(2);
    handler.messages.clear();
    EXPECT_TRUE(dialog->handleMenuCommand({FourCharCode("save"), 0}));
    EXPECT_TRUE(PaneExpanded(*dialog, 2));
    EXPECT_EQ(handler.messages, (std::vector<Message>{{85, 0, 0}}));
}

TEST_F(MainDialogWindowTest, OnlyExactlyControlWithEqualsOrSlashIsAKeyEquivalent)
{
    const int control = ui::kModifierControl;
    // Modifiers must match exactly. Shift is refused even for the plus sign that it produces on
    // many keyboards, so both forms of that key press are listed. A refused key returns false,
    // which leaves it free for other handling.
    const std::vector<std::tuple<int, int, bool, std::vector<int>>> cases = {
        {'=', control, true, {91}},
        {'/', control, true, {117}},
        {'=', control | ui::kModifierShift, false, {}},
        {'+', control | ui::kModifierShift, false, {}},
        {'/', control | ui::kModifierAlt, false, {}},
        {'=', ui::kModifierAlt, false, {}},
        {'-', control, false, {}}, // no menu bar here, so no menu's key either
    };
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    for (const auto& [key, modifiers, handled, messages] : cases) {
        handler.messages.clear();
        EXPECT_EQ(dialog->window().UserKeyEquivalent(key, modifiers), handled) << key << " " << modifiers;
        EXPECT_EQ(handler.Numbers(), messages) << key << " " << modifiers;
    }
}

TEST_F(MainDialogWindowTest, ControlsSendTheirMessagesAndValues)
{
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    auto outlet = [&dialog](const char* name) { return dialog->Outlet(name); };
    // The lists are filled by hand because the controller would normally supply their entries, and
    // choosing a row needs that row to exist.
    outlet("_blurVersionPopUpButton")->AddItem("Classic");
    outlet("_blurVersionPopUpButton")->AddItem("Optic");
    outlet("_lensPresetsPopUpButton")->AddItem("A");
    outlet("_lensPresetsPopUpButton")->AddItem("B");
    outlet("_apertureList")->AddItem("Bug 2");
    outlet("_apertureList")->AddItem("Bug 1");
    // These two values are what the typed numbers further down are measured against: 100 for the
    // grain strength and 40 for the midpoint.
    outlet("_grainStrengthSlider")->SetValue(100);
    outlet("_vignetteMidpointSlider")->SetValue(40);

    struct Case {
        std::function<void()> gesture;
        std::vector<Message> messages;
        const char* what;
    };
    // The cases run in order on one dialog, so some depend on earlier ones. Typing 250 for the
    // grain is limited to 100, which the slider already has, so nothing is sent; typing -5
    // afterwards becomes 0 and is sent as such. A slider's 12.7 is cut to 12. In the focus-bug
    // list the value is the row and the extra the column, 0 for the on/off cell and 1 for the
    // name. A selection made by code stays silent.
    const std::vector<Case> cases = {
        {[&] { outlet("_oneToOneButton")->UserClick(); }, {{98, 8, 0}}, "1:1"},
        {[&] { outlet("_fourToOneButton")->UserClick(); }, {{98, 3, 0}}, "4:1"},
        {[&] { outlet("_panModeButton")->UserDoubleClick(0); }, {{79, 0, 0}}, "pan double click"},
        {[&] { outlet("_zoomModeButton")->UserDoubleClick(0); }, {{77, 0, 0}}, "zoom double click"},
        {[&] { outlet("_focusBugModeButton")->UserDoubleClick(0); }, {}, "focus-bug double click"},
        {[&] { outlet("_hiliteEnabledCheckBox")->UserClick(); }, {{41, 1, 0}}, "highlights on"},
        {[&] { outlet("_grainEnabledCheckBox")->UserClick(); }, {{49, 1, 0}}, "grain on"},
        {[&] { outlet("_lensPresetsPopUpButton")->UserChoose(1); }, {{28, 1, 0}}, "lens preset"},
        {[&] { outlet("_irisRotationSlider")->UserSetValue(12.7); }, {{32, 12, 0}}, "iris rotation"},
        {[&] {
             outlet("_irisCurvatureTextField")->UserType("-33");
             outlet("_irisCurvatureTextField")->UserCommit();
         },
         {{31, -33, 0}},
         "iris curvature field"},
        {[&] {
             outlet("_blurAmountEditTextField")->UserType("500");
             outlet("_blurAmountEditTextField")->UserCommit();
         },
         {{23, 500, 0}},
         "blur amount field"},
        {[&] {
             outlet("_grainStrengthEditText")->UserType("250");
             outlet("_grainStrengthEditText")->UserCommit();
         },
         {},
         "grain field over the slider's 100"},
        {[&] {
             outlet("_grainStrengthEditText")->UserType("-5");
             outlet("_grainStrengthEditText")->UserCommit();
         },
         {{52, 0, 0}},
         "grain field below 0"},
        {[&] {
             outlet("_vignetteMidpointEditTextField")->UserType("40");
             outlet("_vignetteMidpointEditTextField")->UserCommit();
         },
         {},
         "midpoint field equal to its slider"},
        {[&] { outlet("_apertureList")->UserChooseCell(1, 0); }, {{19, 1, 0.0}}, "on/off cell of a bug"},
        {[&] { outlet("_apertureList")->UserChooseCell(0, 1); }, {{19, 0, 1.0}}, "name of a bug"},
        {[&] { outlet("_apertureList")->Select(1); }, {}, "a selection from code"},
        {[&] { outlet("_presetsList")->UserChoose(-1); }, {}, "no row"},
        {[&] { outlet("_maskBrushFeatherTextField")->UserType("7"), outlet("_maskBrushFeatherTextField")->UserCommit(); },
         {{59, 7, 0}},
         "mask feather field"},
    };
    for (const Case& c : cases) {
        handler.messages.clear();
        c.gesture();
        EXPECT_EQ(handler.Without({2, 128}), c.messages) << c.what;
    }
    // Limiting must also correct the field itself, or it would go on showing -5 while the slider
    // and the controller hold 0.
    EXPECT_EQ(outlet("_grainStrengthEditText")->Text(), "0") << "the field shows the limited value";
}

TEST_F(MainDialogWindowTest, TheMotionTitleChangesBeforeMessage27)
{
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    ui::Control* version = dialog->Outlet("_blurVersionPopUpButton");
    version->AddItem("Classic");
    version->AddItem("Optic");
    const std::string motionTitle = dialog->Outlet("_blurMotionTitle")->Text();
    const std::string qualityTitle = dialog->Outlet("_irisQualityTitle")->Text();
    // Were the two titles equal, the comparison after the choices could not tell whether the title
    // had changed at all.
    ASSERT_NE(motionTitle, qualityTitle);
    EXPECT_TRUE(dialog->Outlet("_irisQualityTitle")->IsHidden());
    std::vector<std::string> titleAt27;
    // Captures the title at the moment message 27 arrives. Checking it after the choice would not
    // show the order of the two steps.
    handler.onMessage = [&](int message) {
        if (message == 27)
            titleAt27.push_back(dialog->Outlet("_blurMotionTitle")->Text());
    };
    version->UserChoose(1);
    version->UserChoose(0);
    // The second title is a hidden label whose text is borrowed: version 1 puts it into the
    // visible motion title, and version 0 brings back the text saved above.
    EXPECT_EQ(titleAt27, (std::vector<std::string>{qualityTitle, motionTitle}));
    EXPECT_EQ(handler.Without({2, 128}), (std::vector<Message>{{27, 1, 0}, {27, 0, 0}}));
}

TEST_F(MainDialogWindowTest, EditCommandsGoToTheFocusedTextField)
{
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    // The two fields lie in the same pane but belong to different actions, so the value pasted at
    // the end can be traced to the right message.
    ui::Control* from = dialog->Outlet("_blurAmountEditTextField");
    ui::Control* to = dialog->Outlet("_irisRotationTextField");
    from->SetText("42");
    to->SetText("");
    dialog->window().MakeKeyAndOrderFront();
    // The pane windows hold the fields: the window object asks them for the focus too.
    for (int index = 0; index < dialog->collapsiblePanesView().numberOfPanes(); ++index) {
        ui::Window& pane = dialog->collapsiblePanesView().collapsibleViewAtIndex(index)->content();
        // Focus belongs to a window, and each pane has its own. It is therefore set in the pane
        // that holds the field, which has to be searched for.
        if (pane.Outlet("_blurAmountEditTextField"))
            pane.SetFocusedControl(from);
    }
    // Copy takes the selection, so the text must be selected first.
    EXPECT_TRUE(dialog->handleMenuCommand({FourCharCode("sall"), 0}));
    EXPECT_TRUE(dialog->handleMenuCommand({FourCharCode("copy"), 0}));
    for (int index = 0; index < dialog->collapsiblePanesView().numberOfPanes(); ++index) {
        ui::Window& pane = dialog->collapsiblePanesView().collapsibleViewAtIndex(index)->content();
        // Clears the focus in the other panes, so that exactly one pane has a focused field and
        // the paste has a single possible target.
        pane.SetFocusedControl(pane.Outlet("_irisRotationTextField") ? to : nullptr);
    }
    EXPECT_TRUE(dialog->handleMenuCommand({FourCharCode("past"), 0}));
    EXPECT_EQ(to->Text(), "42");
    // Pasting alone changes just the text. The controller hears of the new value when the field is
    // committed, as after typing, with 42 as message 33.
    to->UserCommit();
    EXPECT_EQ(handler.Without({2, 128}), (std::vector<Message>{{33, 42, 0}}));
    dialog->window().OrderOut();
}

// ---- Presets list: hover preview and tooltips ------------------------------------------------

class PresetHoverTest : public MainDialogWindowTest {
protected:
    // Hides the base version, so it has to call it first: the nibs must be registered before the
    // dialog is made.
    void SetUp() override
    {
        MainDialogWindowTest::SetUp();
        dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        list = dialog->Outlet("_presetsList");
        list->AddItem("Category");
        list->AddItem("Soft");
        list->AddItem("Hard");
        // Rows 1 and 2 are given a preset's look while row 0 keeps the default one. That is the
        // difference by which row 0 counts as a category and asks for no preview.
        list->SetItemLook(1, {ui::RowLook::Colour::Black, false, 1});
        list->SetItemLook(2, {ui::RowLook::Colour::Black, false, 1});
        handler.preview = SmallJpeg();
    }

    // The two views share one well, so both conditions are needed: exactly one may be visible at a
    // time. ShowsNavigator() checks the opposite pair.
    bool ShowsPreview() const
    {
        return !dialog->Outlet("_presetImageView")->IsHidden() && dialog->Outlet("_navView")->IsHidden();
    }
    bool ShowsNavigator() const
    {
        return dialog->Outlet("_presetImageView")->IsHidden() && !dialog->Outlet("_navView")->IsHidden();
    }
    // Moving the clock does not run anything by itself; due timers fire only when asked to, so no
    // test has to wait in real time.
    void Advance(double seconds)
    {
        clock.Advance(seconds);
        ui::Timer::FireDueTimers();
    }

    // The order of these members matters. The clock must exist before the scope that installs it,
    // and since members are destroyed in reverse, the dialog goes first, while the clock and the
    // session its timers use are still there.
    ui::TestClock clock;
    ui::ScopedClock clockScope{clock};
    InsideSession session;
    std::unique_ptr<KV2MainDialogMac> dialog;
    // Belongs to the dialog and must not be used once that has been reset.
    ui::Control* list = nullptr;
};

TEST_F(PresetHoverTest, APresetRowShowsItsPreviewAndLeavingBringsTheNavigatorBackAfterAQuarterSecond)
{
    list->UserPointAt(1);
    EXPECT_TRUE(ShowsPreview());
    // The size matches the picture made by SmallJpeg(), so the bytes were decoded and handed to
    // the view, not merely a view uncovered.
    EXPECT_EQ(kvtest::SizeOf(dialog->Outlet("_presetImageView")->Image()), QSize(8, 6));
    list->UserPointAt(-1);
    // The two steps add up to 0.24 and then 0.26 seconds, one just before and one just after the
    // quarter second. This pins the delay down without depending on exact equality of
    // floating-point times.
    Advance(0.24);
    EXPECT_TRUE(ShowsPreview()) << "not yet at 0.24 s";
    Advance(0.02);
    EXPECT_TRUE(ShowsNavigator()) << "back at 0.26 s";
    EXPECT_FALSE(dialog->navViewRestorePending());
    EXPECT_EQ(handler.Without({2, 128}), (std::vector<Message>{{131, 1, 0}}));
}

TEST_F(PresetHoverTest, EnteringAnotherPresetFirstKeepsThePreview)
{
    list->UserPointAt(1);
    list->UserPointAt(2); // the exit of row 1 comes first, then the enter of row 2 cancels its restore
    // The restore started by leaving row 1 has been withdrawn, not just postponed; going 0.3
    // seconds on, past the delay, confirms it.
    EXPECT_FALSE(dialog->navViewRestorePending());
    Advance(0.3);
    EXPECT_TRUE(ShowsPreview());
    EXPECT_EQ(handler.Without({2, 128}), (std::vector<Message>{{131, 1, 0}, {131, 2, 0}}));
}

TEST_F(PresetHoverTest, ACategoryRowOrAnAnswerThatIsNoImageLeavesTheNavigator)
{
    list->UserPointAt(0);
    EXPECT_TRUE(ShowsNavigator());
    EXPECT_TRUE(handler.Without({2, 128}).empty()) << "a category asks for nothing";
    // Valid data that is not a picture: the message is sent and answered, but decoding gives
    // nothing, so the navigator stays.
    handler.preview = std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    list->UserPointAt(1);
    EXPECT_TRUE(ShowsNavigator());
    // With no preview set the handler returns 0, so this covers the case of no object at all, as
    // opposed to an object with unusable data.
    handler.preview.reset();
    list->UserPointAt(2);
    EXPECT_TRUE(ShowsNavigator());
    EXPECT_EQ(handler.Without({2, 128}), (std::vector<Message>{{131, 1, 0}, {131, 2, 0}}));
}

TEST_F(PresetHoverTest, TooltipsComeFromMessage130)
{
    handler.toolTip = "Author: me\nDescription: soft";
    EXPECT_EQ(list->ToolTipAt(1), "Author: me\nDescription: soft");
    // The list has three rows, so row 7 does not exist. The window object checks this itself and
    // does not ask the controller, as the two recorded messages confirm.
    EXPECT_EQ(list->ToolTipAt(7), "") << "below the last row";
    handler.toolTip.reset();
    EXPECT_EQ(list->ToolTipAt(2), "");
    EXPECT_EQ(handler.Without({2, 128}), (std::vector<Message>{{130, 1, 0}, {130, 2, 0}}));
}

TEST_F(PresetHoverTest, APendingRestoreIsCancelledWhenTheRunEndsAndWhenTheWindowGoes)
{
    list->UserPointAt(1);
    list->UserPointAt(-1);
    ASSERT_TRUE(dialog->navViewRestorePending());
    // Ends a dialog that was not running, which shows that the cancelling is part of endModal and
    // does not depend on a run having started.
    dialog->endModal();
    EXPECT_FALSE(dialog->navViewRestorePending());

    // Left pending at the end of a modal run.
    kvtest::ScriptedSession scripted;
    // The step leaves a restore pending with no time passing on the test clock, so the timer
    // cannot have fired by itself before the run ends.
    scripted.script->Inspect([&](ui::Window&) {
        list->UserPointAt(2);
        list->UserPointAt(-1);
    });
    dialog->doModal();
    EXPECT_FALSE(dialog->navViewRestorePending());

    // Left pending when the window object goes: a later session's clock finds nothing to fire.
    list->UserPointAt(1);
    list->UserPointAt(-1);
    dialog.reset();
    // A full second is well past the delay. If the timer had survived the dialog, it would now
    // call into a destroyed object.
    Advance(1.0);
}

// ---- Focus-bug list cells, iris preview, pointer, timers -------------------------------------

TEST_F(MainDialogWindowTest, TheOnOffCellAsksMessage20AndDrawsItsLines)
{
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    ui::Control* list = dialog->Outlet("_apertureList");
    list->AddItem("Bug 2");
    list->AddItem("Bug 1");
    ui::RecordingCanvas canvas;
    // The second row starts at y 18, so the recorded coordinates show whether a cell draws
    // relative to its own rectangle.
    list->PaintRow(0, canvas, {0, 0, 120, 18});
    list->PaintRow(1, canvas, {0, 18, 120, 18});
    EXPECT_EQ(handler.Without({2, 128}), (std::vector<Message>{{20, 0, 0}, {20, 1, 0}}));
    // Headless tests have no bundle: the images are missing and the separator sits 7 past 0.
    EXPECT_EQ(canvas.operations, (std::vector<std::string>{"width 0.5", "line 7 0 7 18 #8e8e8e", "width 2",
                                                           "line 0 0 120 0 #8e8e8e", "width 0.5",
                                                           "line 7 18 7 36 #8e8e8e"}));
}

TEST_F(MainDialogWindowTest, TheBundleImagesArePngsThatDecode)
{
    for (const char* name : {"eye_on", "eye_off", "logo"}) {
        // Reads straight from the resource folder named at compile time, as no bundle is available
        // here. Missing samples stand for a file that could not be found or decoded.
        const plat::RasterImage image = kv2_imageFromFile(std::string(KV_FILTER_RESOURCES) + "/" + name + ".png");
        EXPECT_FALSE(image.samples.empty()) << name;
        EXPECT_GT(image.width, 8u) << name;
    }
}

TEST_F(MainDialogWindowTest, TheIrisPreviewBitmapIsMadeOnceForItsFixedSize)
{
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    ui::Control* preview = dialog->Outlet("_irisShapePreview");
    EXPECT_EQ(preview->FixedWidth(), 41);
    EXPECT_EQ(preview->FixedHeight(), 37);
    // The bitmap's side follows from the radius: 2 times 18 plus 1 for the centre makes 37, which
    // fits the control's height and leaves 4 pixels of its width of 41.
    EXPECT_EQ(dialog->blurShapePreviewRadius(), 18);
    LumakImageUtils::ShapeBlurTable table(18, 1);
    // The centre gets twice the weight of its neighbour. After scaling to the peak the centre is
    // fully dark, the neighbour half, 127 of 255, and untouched cells stay white at 255.
    table.SetValue(2.0f, 0, 0, 0);
    table.SetValue(1.0f, 1, 0, 0);
    table.Normalize();
    dialog->updateBlurShapePreview(&table);
    const plat::RasterImage bitmap = preview->Image();
    ASSERT_EQ(kvtest::SizeOf(bitmap), QSize(37, 37));
    EXPECT_EQ(qGray(kvtest::PixelOf(bitmap, 18, 18).rgb()), 0) << "the peak is black";
    // The table's centre is at pixel 18, 18. The neighbour is expected at 18, 19 and white at 19,
    // 18, so the table's first offset runs down the picture and not across it.
    EXPECT_EQ(qGray(kvtest::PixelOf(bitmap, 18, 19).rgb()), 127) << "column offset 1 lands one row down";
    EXPECT_EQ(qGray(kvtest::PixelOf(bitmap, 19, 18).rgb()), 255);
    EXPECT_EQ(qGray(kvtest::PixelOf(bitmap, 0, 0).rgb()), 255);
    // Null is a request to repaint and not to clear: the bitmap keeps its size and its contents.
    dialog->updateBlurShapePreview(nullptr);
    EXPECT_EQ(kvtest::SizeOf(preview->Image()), QSize(37, 37));
    EXPECT_EQ(qGray(kvtest::PixelOf(preview->Image(), 18, 18).rgb()), 0) << "no table redraws what is there";
}

TEST_F(MainDialogWindowTest, TheMouseIsReadFromThePointerSourceWithATopLeftOrigin)
{
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->window().SetContentSize(800, 600);
    ui::Window::SetPointerSource(PointerAt);
    // The source measures from the bottom, so the vertical value is 600 minus 5.2, or 594.8, cut
    // to 594; the horizontal 10.7 is cut to 10. VPoint takes the vertical value first.
    EXPECT_EQ(dialog->currentMouse(), (VPoint{594, 10}));
}

TEST_F(MainDialogWindowTest, TheCursorTimerSendsMessage2WhileTheWindowIsMain)
{
    // The test clock is installed before the dialog is made, so that the cursor timer is scheduled
    // by it and not by real time.
    ui::TestClock clock;
    ui::ScopedClock scope(clock);
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    InsideSession session;
    clock.Advance(0.25);
    ui::Timer::FireDueTimers();
    // The timer is due and a session is open, so the one thing holding the message back is that
    // the window is not main.
    EXPECT_TRUE(handler.messages.empty()) << "not main yet";
    dialog->window().MakeKeyAndOrderFront();
    ASSERT_TRUE(kvtest::BecomesMain(dialog->window()));
    clock.Advance(0.25);
    ui::Timer::FireDueTimers();
    // The reverse of Numbers(): keeps just the two messages that the other tests filter out.
    auto windowMessages = [this] {
        std::vector<int> numbers;
        for (const Message& m : handler.messages) {
            if (m.message == 2 || m.message == 128)
                numbers.push_back(m.message);
        }
        return numbers;
    };
    EXPECT_EQ(windowMessages(), (std::vector<int>{128, 2}));
    // The automatic run must not be disturbed by pointer messages, so the cursor timer stops for
    // good and half a second more brings no further message 2.
    dialog->doAutoPilot();
    EXPECT_FALSE(dialog->cursorTimerRunning());
    clock.Advance(0.5);
    ui::Timer::FireDueTimers();
    EXPECT_EQ(windowMessages(), (std::vector<int>{128, 2}));
    dialog->endModal();
}

TEST_F(MainDialogWindowTest, CloseBoxAndEscapeCancelOnlyWhenTheControllerAllowsIt)
{
    for (const long answer : {0L, 1L}) {
        handler.answers = {{1, answer}};
        // Made without the helper, so that no handler is attached yet and the close box can be
        // tried in that state.
        auto dialog = KV2MainDialogMac::init();
        ASSERT_NE(dialog, nullptr);
        dialog->window().UserCloseBox();
        EXPECT_EQ(dialog->drc(), 0) << "no handler, no message and no result";

        handler.messages.clear();
        dialog->setEventHandler(&handler);
        dialog->window().MakeKeyAndOrderFront();
        dialog->window().UserKey(ui::kKeyEscape, true, false, nullptr);
        // One message in all: Escape asks once, and the answer to that single question decides
        // both the result and whether the window stays visible.
        EXPECT_EQ(handler.Numbers(), std::vector<int>{1});
        EXPECT_EQ(dialog->drc(), answer == 1 ? 2 : 0) << answer;
        EXPECT_EQ(dialog->window().IsVisible(), answer != 1) << answer;
    }
}

TEST_F(MainDialogWindowTest, TheWindowShowsItsPanesInAScrollAreaWithItsMenuBar)
{
    // High enough for the dialog to bring its own menu bar, so that the window is shown with it.
    gFilterHostVersion = 300;
    auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    kvtest::ScriptedSession session;
    bool shown = false;
    bool menuBar = false;
    int scrollHeightBefore = 0;
    session.script->Inspect([&](ui::Window& window) {
        menuBar = window.CurrentMenuBar() != nullptr;
        shown = kvtest::ShownOnScreen(window, "main_dialog");
        // The widget exists only for a control that is on screen, hence the checks. The height is
        // taken before the navigator collapses, to be compared in the next step.
        if (QWidget* scroll = dialog->Outlet("_panesScrollView")->Widget())
            scrollHeightBefore = scroll->height();
        // Collapses the navigator as the last act of this step, and the second step looks at the
        // outcome, which gives the window a turn to lay itself out in between.
        dialog->handleMenuCommand({FourCharCode("Pnel"), 1});
    });
    bool collapsedShown = false;
    session.script->Inspect([&](ui::Window& window) {
        collapsedShown = kvtest::ShownOnScreen(window, "main_dialog_navigator_collapsed");
        // On screen the panes' scroll view takes the height the navigator gave up.
        if (QWidget* navigator = dialog->Outlet("_collapsibleNavigatorPane")->Widget()) {
            EXPECT_EQ(navigator->height(), int(LMWCollapsibleView::kCollapsedHeight));
            // Asks for greater and not for an exact height, since on screen the layout and
            // rounding have a say; the exact sum is checked headless in the pane command test.
            EXPECT_GT(dialog->Outlet("_panesScrollView")->Widget()->height(), scrollHeightBefore);
        }
    });
    dialog->doModal();
    EXPECT_TRUE(menuBar);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(collapsedShown);
    // The run's end stores the state but does not reset it, so the collapsed navigator is still
    // collapsed in the object afterwards.
    EXPECT_FALSE(dialog->isNavigatorPaneExpanded());
}

} // namespace
