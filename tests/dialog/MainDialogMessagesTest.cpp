// The main dialog controller's messages that are not pane controls: the enabled gate and the
// dispatch rows, keys, cursors, pointer events of the preview and the navigator, zoom, undo, the
// title, the presets list's hover answers and the commands that open files, links and windows.
// The views are recording stand-ins on headless panes; the window is the headless one.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ModelClassWideValues.h"
#include "../engine/KVPreviewImageDouble.h"
#include "GLViewTestSupport.h"
#include "dialog/KV2NavViewMac.h"
#include "dialog/KV2PreviewViewMac.h"
#include "dialog/KVFilterDialogServices.h"
#include "dialog/KVMainDialogController.h"
#include "dialog/KVMainDialogTitle.h"
#include "dialog/DialogNibs.h"
#include "dialog/LumakToolbox.h"
#include "engine/KVFocusBug.h"
#include "engine/KVMainDialogModel.h"
#include "platform/Bundle.h"
#include "platform/Handle.h"
#include "platform/OpenWithDefaultApp.h"
#include "pluginapi/PIPropertySuite.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"
#include "ui/TestScript.h"

// Reaches the controller's controls and state the way Init leaves them.
class KVMainDialogControllerTestAccess {
public:
    // Only a reference is kept, so the controller must outlive this object. The fixture ensures
    // that by declaring its Access after the controller.
    explicit KVMainDialogControllerTestAccess(KVMainDialogController& c) : c_(c) {}

    // The window and the controls these messages drive, bound to the window's outlets.
    void BindWindow()
    {
        // The window comes first because each control below is bound to an outlet looked up in it.
        // An outlet name used by a test but not bound here would leave the matching controller
        // member without its control.
        c_.m_window = KV2MainDialogMac::init();
        ASSERT_TRUE(c_.m_window);
        KV2MainDialogMac& w = *c_.m_window;
        c_._fitButton.Init(w.Outlet("_fitButton"));
        c_._oneToOneButton.Init(w.Outlet("_oneToOneButton"));
        c_._twoToOneButton.Init(w.Outlet("_twoToOneButton"));
        c_._fourToOneButton.Init(w.Outlet("_fourToOneButton"));
        c_._maskBrushModeButton.Init(w.Outlet("_maskBrushModeButton"));
        c_._focusBugModeButton.Init(w.Outlet("_focusBugModeButton"));
        c_._panModeButton.Init(w.Outlet("_panModeButton"));
        c_._zoomModeButton.Init(w.Outlet("_zoomModeButton"));
        c_._showPreviewCheckBox.Init(w.Outlet("_showPreviewCheckBox"));
        c_._maskBrushSizeSlider.Init(w.Outlet("_maskBrushSizeSlider"));
        // This slider alone gets its range set here, 0 to 36. The size keys move in steps of the
        // same kind, which ControlToMaskBrushSize turns into brush sizes.
        c_._maskBrushSizeSlider.Min(0);
        c_._maskBrushSizeSlider.Max(36);
        c_._maskBrushSizeTextField.Init(w.Outlet("_maskBrushSizeTextField"));
        c_._maskBrushOpacitySlider.Init(w.Outlet("_maskBrushOpacitySlider"));
        c_._maskBrushOpacityTextField.Init(w.Outlet("_maskBrushOpacityTextField"));
        c_._maskBrushFeatherSlider.Init(w.Outlet("_maskBrushFeatherSlider"));
        c_._maskBrushFeatherTextField.Init(w.Outlet("_maskBrushFeatherTextField"));
    }
    // The presets list over the model's preset tree, every category open.
    void BindPresetsList(const plat::Plist& tree)
    {
        // The list is bound, given its data, reloaded and only then expanded, since there is no
        // item 0 to open before the data source has been read. With item 0 open, a category's
        // presets follow it directly: category at row 0, its presets from row 1 on.
        c_._presetsList.Init(c_.m_window->Outlet("_presetsList"));
        c_._presetsList.SetDataSource(std::make_unique<PresetsDataSource>(tree));
        c_._presetsList.ReloadData();
        c_._presetsList.ExpandItemAtIndex(0);
    }
    // Returned by reference so that a test can set the flag as well as read it. While it is true,
    // the cursor timer leaves the cursor alone.
    bool& SubDialogOpen() { return c_.m_subDialogOpen; }
    int KeptTool() const { return c_.m_keptTool; }
    bool SpaceHeld() const { return c_.m_spaceHeld; }
    LumakCursor& Cursor() { return c_.m_cursor; }

private:
    KVMainDialogController& c_;
};

namespace {

using Access = KVMainDialogControllerTestAccess;

// Records what the controller asks of the preview; geometry stays the real view's.
class RecordingPreview : public KVPreviewView {
public:
    // Calls the LumakPreviewView version directly, so KVPreviewView's own Init never runs in these
    // tests.
    int Init(KV2GLViewMac* view, LumakScene& scene) override { return LumakPreviewView::Init(view, scene); }
    // The code is only recorded. The base refresh that follows takes no code, so tests judge what
    // the controller asked for and not how much was redrawn.
    int RefreshFromModel(int code) override
    {
        refreshes.push_back(code);
        return LumakPreviewView::RefreshFromModel();
    }
    // The three pointer events stop here and are not passed to the base view. Nothing is painted
    // or dragged in the model by the view, and what a test sees afterwards comes from the
    // controller.
    void OnMouseDown(LumakMouse& mouse) override { Note("down", mouse); }
    void OnMouseDragged(LumakMouse& mouse) override { Note("drag", mouse); }
    void OnMouseUp(LumakMouse& mouse) override { Note("up", mouse); }
    // The arguments arrive horizontal first but are stored vertical first, matching VPoint:
    // DoPan(152, 0) is recorded as {0, 152}. Unlike the pointer events, the pan is then carried
    // out.
    void DoPan(int dh, int dv) override
    {
        pans.push_back({dv, dh});
        LumakPreviewView::DoPan(dh, dv);
    }

    // The mouse is copied because the sender's object is gone once the message returns. The brush
    // values are those at the moment of the call: the controller puts the brush back at the end of
    // a pen stroke, so reading them later would miss the scaled ones.
    struct Event {
        std::string kind;
        LumakMouse mouse;
        int brushSize, brushOpacity;
    };
    std::vector<int> refreshes;
    std::vector<Event> events;
    std::vector<VPoint> pans;

private:
    void Note(const char* kind, const LumakMouse& mouse)
    {
        events.push_back({kind, mouse, KVMainDialogModel::m_brushSize, KVMainDialogModel::m_brushOpacity});
    }
};

// Counts the navigator's refreshes and keeps two magnifications apart: the view's own, set to 1 by
// a refresh, and the scene's, set by the fixture. That lets a test tell which of them the
// controller uses.
class RecordingNav : public KVNavView {
public:
    int Init(KV2GLViewMac* view, LumakScene& scene) override { return LumakNavView::Init(view, scene); }
    int RefreshFromModel() override
    {
        ++refreshes;
        SetMagnification(1.0f);
        return 0;
    }
    // The reduction KVNavView::Init gives the navigator's scene.
    void SetSceneMagnification(float m) { m_scene.magX = m_scene.magY = m; }
    int refreshes = 0;
};

// The brush values are class-wide: each test starts from the factory's.

class MainDialogMessagesTest : public testing::Test {
protected:
    // Members are built in the order they are declared, not the order written here. The panes are
    // declared before the controller, so they are also destroyed after it and outlive the views it
    // owns.
    MainDialogMessagesTest()
        : model(nullptr), previewPane(kvtest::NewHeadlessPane(400, 300)),
          navPane(kvtest::NewHeadlessPane(200, 150)), controller(MakeController()), access(*controller)
    {
        ResetClassWideValues();
    }
    std::unique_ptr<KVMainDialogController> MakeController()
    {
        auto previewView = std::make_unique<RecordingPreview>();
        auto navView = std::make_unique<RecordingNav>();
        // The plain pointers are taken before the views are moved away. From then on the
        // controller owns both views, and these pointers are valid only as long as it lives.
        preview = previewView.get();
        nav = navView.get();
        return std::make_unique<KVMainDialogController>(std::move(previewView), std::move(navView));
    }

    void SetUp() override
    {
        // The qualified call runs the base class's Init even if KVMainDialogModel overrides it.
        // The image is made much larger than the panes, so fitting it needs a magnification below
        // 1.
        model.LumakModel::Init(3000, 2000, 3);
        model.tool = 4;
        controller->SetModel(&model);
        // Each view gets its own copy of the model's scene, so the navigator's reduction set below
        // does not reach the preview.
        LumakScene scene = model.scene;
        ASSERT_EQ(preview->Init(&previewPane, scene), 0);
        LumakScene navScene = model.scene;
        ASSERT_EQ(nav->Init(&navPane, navScene), 0);
        // RecordingNav::Init skips KVNavView::Init, so the reduction has to be given by hand. It
        // comes after Init, which is handed the scene.
        nav->SetSceneMagnification(0.066f);
        access.BindWindow();
        preview->SetMagnification(1.0f);
        // Cleared so that the cursor timer acts in the tests. The ones that need the flag set it
        // themselves.
        access.SubDialogOpen() = false;
    }
    void TearDown() override { ResetClassWideValues(); }

    // Goes straight to the controller's HandleMessage, so the enabled gate is tested there as well
    // as in the static Send of LumakMessageHandler.
    long Send(int message, long value = 0, double extra = 0.0)
    {
        return controller->HandleMessage(message, value, extra);
    }
    long Key(int message, char16_t unit) { return Send(message, long(unit)); }
    // The message carries the address of the by-value argument as a long, so it is good only until
    // the call returns. The click count travels in the third argument, where 2.0 means a double
    // click.
    long Mouse(int message, LumakMouse mouse, double clicks = 1.0)
    {
        return Send(message, reinterpret_cast<long>(&mouse), clicks);
    }
    bool Selected(const char* outlet) const { return controller->Window()->Outlet(outlet)->Value() == 1.0; }
    // Clears what a test compares per message. The recorded pans are not cleared and add up over
    // the whole test.
    void Forget()
    {
        preview->refreshes.clear();
        preview->events.clear();
        nav->refreshes = 0;
    }

    KVMainDialogModel model;
    KV2PreviewViewMac previewPane;
    KV2NavViewMac navPane;
    // These two must stay declared above the controller. MakeController fills them while the
    // controller is being initialized; declared below it, their nullptr initializers would run
    // afterwards and wipe the pointers out.
    RecordingPreview* preview = nullptr;
    RecordingNav* nav = nullptr;
    std::unique_ptr<KVMainDialogController> controller;
    Access access;
    kvtest::InputProbe input;
};

TEST_F(MainDialogMessagesTest, NothingIsHandledWhileDisabled)
{
    // Message 1 answers 1 when enabled and 76 changes the tool, so the zero answers and the tool
    // still at 4 come from the gate and not from messages that do nothing.
    controller->enabled = false;
    for (int message : {1, 66, 76, 98, 10010})
        EXPECT_EQ(Send(message, 8), 0) << message;
    EXPECT_EQ(model.tool, 4);
    EXPECT_TRUE(preview->refreshes.empty());
    controller->enabled = true;
    // Senders go through the handler's own flag.
    EXPECT_EQ(LumakMessageHandler::Send(controller.get(), 1), 1);
}

TEST_F(MainDialogMessagesTest, DispatchRowsAreUniqueAndLeaveApplyToItsOwn)
{
    // insert reports false in its second member for an id already present, so a message listed
    // twice fails with its number. A duplicate would leave it open which row answers.
    std::set<int> ids;
    for (const auto& row : KVMainDialogController::MessageRows())
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
    EXPECT_EQ(ids.count(0), 0u);
    // Numbers that must have no row. Two of them, 26 and 10013, are also sent in SmallHandlers,
    // where they answer 0 and refresh nothing.
    for (int unhandled : {26, 55, 67, 80, 105, 128, 10012, 10013})
        EXPECT_EQ(ids.count(unhandled), 0u) << unhandled;
}

TEST_F(MainDialogMessagesTest, SmallHandlers)
{
    struct Row {
        int message;
        long value;
        double extra;
        long answer;
        std::vector<int> refreshes;
        int navRefreshes;
        std::function<void()> check;
    };
    // Two bugs, with only bug 0 enabled, make the reversed order visible. The bug is count - 1 -
    // row: row 1 gives 0 and answers 1, row 0 gives 1 and answers 0. Rows 2 and -1 give -1 and 2,
    // both out of range, and answer 0.
    model.focusBugCount = 2;
    model.ApertureEnabled[0] = true;
    model.ApertureEnabled[1] = false;
    // The rows run in order on one model, so moving them can break them: message 82 hides the
    // preview and 103 then shows it again, and the second 129 row expects the navigator still
    // expanded by the first. Values can change unit on the way, as 80 percent becomes an opacity
    // of 0.8.
    const Row rows[] = {
        {1, 0, 0.0, 1, {}, 0, [] {}},
        {66, 0, 0.0, 1, {}, 0, [] {}},
        // The list shows the newest bug on top: row 1 is bug 0.
        {20, 1, 0.0, 1, {}, 0, [] {}},
        {20, 0, 0.0, 0, {}, 0, [] {}},
        {20, 2, 0.0, 0, {}, 0, [] {}},
        {20, -1, 0.0, 0, {}, 0, [] {}},
        {73, 0, 0.0, 0, {0}, 1, [&] { EXPECT_EQ(model.tool, 6); }},
        {74, 0, 0.0, 0, {0}, 1, [&] { EXPECT_TRUE(Selected("_maskBrushModeButton")); }},
        {75, 0, 0.0, 0, {0}, 1, [&] { EXPECT_TRUE(Selected("_focusBugModeButton")); }},
        {76, 0, 0.0, 0, {}, 0, [&] { EXPECT_TRUE(Selected("_zoomModeButton")); }},
        {78, 0, 0.0, 0, {}, 0, [&] { EXPECT_TRUE(Selected("_panModeButton")); }},
        {8, 80, 0.0, 0, {2}, 0, [] { EXPECT_EQ(KVMainDialogModel::m_bugOpacity, 0.8f); }},
        {9, 0, 0.0, 0, {0}, 0, [] { EXPECT_FALSE(KVMainDialogModel::m_bShowFocusBugInfo); }},
        {10, 2, 0.0, 0, {0}, 0, [] { EXPECT_EQ(KVMainDialogModel::m_focusBugGridMode, 2); }},
        {7, 0, 0.0, 0, {2}, 1, [] {}},
        {82, 0, 0.0, 0, {0}, 1, [] { EXPECT_FALSE(KVMainDialogModel::m_bShowPreview); }},
        {103, 0, 0.0, 0, {0}, 1, [&] { EXPECT_TRUE(Selected("_showPreviewCheckBox")); }},
        {129, 1, 1.0, 0, {}, 0, [&] { EXPECT_TRUE(nav->m_expanded); }},
        {129, 2, 0.0, 0, {}, 0, [&] { EXPECT_TRUE(nav->m_expanded) << "another pane"; }},
        {129, 1, 0.0, 0, {}, 0, [&] { EXPECT_FALSE(nav->m_expanded); }},
        {10000, 0, 0.0, 0, {15}, 0, [] {}},
        {10014, 0, 0.0, 0, {}, 1, [] {}},
        {26, 0, 0.0, 0, {}, 0, [] {}},
        {10013, 0, 0.0, 0, {}, 0, [] {}},
    };
    for (const Row& row : rows) {
        // Cleared before each row so that the codes and the count compared below belong to one
        // message only.
        Forget();
        EXPECT_EQ(Send(row.message, row.value, row.extra), row.answer) << row.message;
        EXPECT_EQ(preview->refreshes, row.refreshes) << row.message;
        EXPECT_EQ(nav->refreshes, row.navRefreshes) << row.message;
        row.check();
    }
}

// Space holds the pan tool across key repeat; its release brings back the kept tool.
TEST_F(MainDialogMessagesTest, SpaceKeepsEachTool)
{
    // Tools 4, 5 and 6 come back with one refresh, 0 and 1 without any. Tools 2 and 3 are kept but
    // not brought back: the release leaves the pan tool, 1, in place.
    struct Row {
        int tool;
        int toolAfterRelease;
        std::vector<int> refreshesOnRelease;
    } rows[] = {{0, 0, {}}, {1, 1, {}}, {4, 4, {0}}, {5, 5, {0}}, {6, 6, {0}}, {2, 1, {}}, {3, 1, {}}};
    for (const Row& row : rows) {
        model.tool = row.tool;
        EXPECT_EQ(Key(10010, u' '), 1);
        // The second press stands for key repeat. If it stored the current tool again, the kept
        // tool would become 1 and the release could no longer bring back the real one.
        EXPECT_EQ(Key(10010, u' '), 1) << "key repeat";
        EXPECT_EQ(model.tool, 1);
        EXPECT_EQ(access.KeptTool(), row.tool) << "the repeat keeps the first tool";
        EXPECT_TRUE(access.SpaceHeld());
        // Forgets the refreshes made by the presses, so that only those of the release are
        // compared.
        Forget();
        Key(10011, u' ');
        EXPECT_FALSE(access.SpaceHeld());
        EXPECT_EQ(model.tool, row.toolAfterRelease) << row.tool;
        EXPECT_EQ(preview->refreshes, row.refreshesOnRelease) << row.tool;
        EXPECT_EQ(Selected("_panModeButton"), row.toolAfterRelease == 1) << row.tool;
    }
}

TEST_F(MainDialogMessagesTest, ReleasingSpaceWithoutAKeptToolChangesNothing)
{
    model.tool = 5;
    // 7 is the value held while no tool is kept. The release must recognize it, or it would put 7
    // into the model in place of tool 5.
    ASSERT_EQ(access.KeptTool(), 7);
    Key(10011, u' ');
    EXPECT_EQ(model.tool, 5);
    EXPECT_TRUE(preview->refreshes.empty());
}

TEST_F(MainDialogMessagesTest, KeysSetBrushAndTools)
{
    // Each row gives the key, its answer and the whole state after it. The rows build on each
    // other, so a key that changes something it should not also fails in the rows after it.
    struct Row {
        char16_t key;
        long answer;
        int tool, size, opacity, feather;
    };
    // The sizes are taken from the model's own conversion, so the test does not depend on what
    // size a stop stands for, only on the keys moving one stop at a time.
    const long stop0 = KVMainDialogModel::ControlToMaskBrushSize(0);
    const long stop1 = KVMainDialogModel::ControlToMaskBrushSize(1);
    const int s0 = int(stop0);
    const int s1 = int(stop1);
    const Row rows[] = {
        {u'0', 1, 4, s0, 100, 50}, {u'3', 1, 4, s0, 30, 50}, {u'[', 1, 4, s0, 30, 50}, // "[" at stop 0
        {u']', 1, 4, s1, 30, 50},  {u'{', 1, 4, s1, 30, 49}, {u'}', 1, 4, s1, 30, 50},
        {u'H', 1, 1, s1, 30, 50},  {u'm', 1, 5, s1, 30, 50}, {u'B', 1, 4, s1, 30, 50},
        {u'q', 0, 4, s1, 30, 50},  {u'z', 1, 0, s1, 30, 50},
        // Only the whole unit counts: U+0142 and U+015B share their low bytes with 'B' and '['.
        {u'\u0142', 0, 0, s1, 30, 50}, {u'\u015B', 0, 0, s1, 30, 50},
        {u'[', 1, 0, s0, 30, 50},
    };
    // Starts at the lowest stop so that the first "[" meets the lower end. It still answers 1
    // there, because the key is handled although the size cannot shrink.
    KVMainDialogModel::m_brushSize = s0;
    for (const Row& row : rows) {
        EXPECT_EQ(Key(10010, row.key), row.answer) << int(row.key);
        EXPECT_EQ(model.tool, row.tool) << int(row.key);
        EXPECT_EQ(KVMainDialogModel::m_brushSize, row.size) << int(row.key);
        EXPECT_EQ(KVMainDialogModel::m_brushOpacity, row.opacity) << int(row.key);
        EXPECT_EQ(KVMainDialogModel::m_brushFeather, row.feather) << int(row.key);
    }
    Forget();
    // The statistics key redraws the preview once with code 0. The answer 1 tells the caller that
    // the key was used up.
    EXPECT_EQ(Key(10010, u'i'), 1);
    EXPECT_TRUE(preview->m_showStatistics);
    EXPECT_EQ(preview->refreshes, std::vector<int>{0});
    EXPECT_EQ(Key(10010, u'x'), 1);
    EXPECT_EQ(KVMainDialogModel::m_maskMode, 1);
}

// A pen stroke with a brush tool follows the pressure and gives the brush back at its end.
TEST_F(MainDialogMessagesTest, PenStrokeScalesAndRestoresTheBrush)
{
    // Size and opacity are multiplied by the pressure and cut to whole numbers: 99 * 0.3 = 29.7
    // gives 29, and 75 * 0.3 = 22.5 gives 22. The size never drops below 1: 1 * 0.5 = 0.5 would
    // otherwise cut to an empty brush.
    struct Row {
        int size, opacity;
        float pressure;
        int strokeSize, strokeOpacity;
    } rows[] = {{100, 40, 0.5f, 50, 20}, {1, 40, 0.5f, 1, 20}, {99, 75, 0.3f, 29, 22}};
    // Opacity and size each have their own pressure switch. Both are class-wide and are put back
    // by TearDown.
    KVMainDialogModel::m_brushOpacityPressure = true;
    KVMainDialogModel::m_brushSizePressure = true;
    model.tool = 5;
    for (const Row& row : rows) {
        KVMainDialogModel::m_brushSize = row.size;
        KVMainDialogModel::m_brushOpacity = row.opacity;
        Forget();
        // The fields are the point, the pressure and whether the event comes from a pen. The one
        // on the down event decides for the whole stroke.
        Mouse(10004, {50, 50, row.pressure, true});
        Mouse(10005, {50, 60, row.pressure, true});
        Mouse(10006, {50, 60, row.pressure, true});
        ASSERT_EQ(preview->events.size(), 3u);
        // Only the down and the drag are held to the scaled values. After the up, the brush must
        // be exactly what it was, not the scaled value divided back, which rounding would change.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(preview->events[i].brushSize, row.strokeSize) << row.size;
            EXPECT_EQ(preview->events[i].brushOpacity, row.strokeOpacity) << row.size;
        }
        EXPECT_EQ(KVMainDialogModel::m_brushSize, row.size);
        EXPECT_EQ(KVMainDialogModel::m_brushOpacity, row.opacity);
        EXPECT_TRUE(preview->refreshes.empty()) << "the pen's brush changes do not re-render";
    }
}

// A stroke begun with the mouse stays a mouse stroke, whatever later events say.
TEST_F(MainDialogMessagesTest, OnlyAStrokeBegunWithThePenFollowsIt)
{
    KVMainDialogModel::m_brushOpacityPressure = true;
    KVMainDialogModel::m_brushSizePressure = true;
    model.tool = 5;
    // The down event comes from the mouse, so the pen events after it must not scale anything. If
    // they did, the drag would show 50 and 20 in place of 100 and 40.
    Mouse(10004, {50, 50, 1.0f, false});
    Mouse(10005, {50, 60, 0.5f, true});
    Mouse(10006, {50, 60, 0.5f, true});
    ASSERT_EQ(preview->events.size(), 3u);
    EXPECT_EQ(preview->events[1].brushSize, 100);
    EXPECT_EQ(preview->events[1].brushOpacity, 40);
    EXPECT_EQ(KVMainDialogModel::m_brushSize, 100);
    EXPECT_EQ(KVMainDialogModel::m_brushOpacity, 40);
}

TEST_F(MainDialogMessagesTest, ARepeatedDragPointIsDropped)
{
    // Points count as repeated only when both coordinates match the last one: {50, 60} sent twice
    // arrives once, while {51, 60} gets through with one coordinate changed.
    model.tool = 1;
    Mouse(10004, {50, 50});
    Mouse(10005, {50, 60});
    Mouse(10005, {50, 60});
    Mouse(10005, {51, 60});
    Mouse(10006, {51, 60});
    Mouse(10005, {51, 60}); // a new drag after the up: the old point is forgotten
    std::vector<std::string> kinds;
    for (const auto& event : preview->events)
        kinds.push_back(event.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"down", "drag", "drag", "up", "drag"}));
}

TEST_F(MainDialogMessagesTest, EveryMouseUpRecordsOneUndoStep)
{
    for (int tool : {0, 1, 4, 5}) {
        model.tool = tool;
        // Counted anew for each tool, since the steps add up across the loop. Once the history is
        // full, a further step no longer raises the count, hence the minimum below. Tools that
        // paint nothing record a step too.
        const int before = model.GetUndoModelCount();
        Mouse(10004, {50, 50});
        Mouse(10005, {50, 70});
        Mouse(10006, {50, 70});
        EXPECT_EQ(model.GetUndoModelCount(), std::min(before + 1, KVMainDialogModel::kMaxUndoModels)) << tool;
    }
}

TEST_F(MainDialogMessagesTest, MouseUpSetsTheZoomStopFromTheMagnification)
{
    // A magnification counts as a stop when it is close enough: 0.25009 is still taken as 0.25,
    // but 0.2502 is not. Stop 10 means that no stop matches, and then none of the four buttons may
    // stay selected.
    struct Row {
        float magnification;
        int stop;
        const char* selected;
    } rows[] = {{0.25f, 3, "_fourToOneButton"}, {0.5f, 5, "_twoToOneButton"}, {1.0f, 8, "_oneToOneButton"},
                {0.33f, 10, nullptr},         {0.25009f, 3, "_fourToOneButton"}, {0.2502f, 10, nullptr}};
    for (const Row& row : rows) {
        // The magnification is set on the view alone, so the model's stop is out of date until the
        // mouse-up, sent here without a down, works it out again.
        preview->SetMagnification(row.magnification);
        Mouse(10006, {10, 10});
        EXPECT_EQ(model.zoomStop, row.stop) << row.magnification;
        for (const char* button : {"_fitButton", "_oneToOneButton", "_twoToOneButton", "_fourToOneButton"})
            EXPECT_EQ(Selected(button), row.selected && std::string(button) == row.selected) << button;
    }
}

TEST_F(MainDialogMessagesTest, ZoomStopButtonsAndDoubleClicks)
{
    // Read before any zoom message, as the part of the title that stays the same. With no document
    // name, the text between the dash and the bracket is empty, which leaves the two spaces
    // expected below.
    const std::string nibTitle = controller->Window()->windowTitle();
    Send(98, 8);
    EXPECT_TRUE(Selected("_oneToOneButton"));
    EXPECT_FLOAT_EQ(preview->GetMagnification(), 1.0f);
    EXPECT_EQ(controller->Window()->window().Title(), nibTitle + " -  (100%)");
    // Fits the image in the pane: 3000 by 2000 pixels do not fit in 400 by 300, so the
    // magnification must fall below 1.
    Send(79);
    EXPECT_EQ(model.zoomStop, 0);
    EXPECT_TRUE(Selected("_fitButton"));
    EXPECT_LT(preview->GetMagnification(), 1.0f);
    Send(94);
    EXPECT_EQ(model.zoomStop, 8);
    EXPECT_FLOAT_EQ(preview->GetMagnification(), 1.0f);
    Send(92); // zoom out from 100 %: the next step of the list
    EXPECT_LT(preview->GetMagnification(), 1.0f);
    // The step the list goes to is not fixed here. The test only asks that the model's stop agrees
    // with the magnification the view ended up with.
    EXPECT_EQ(model.zoomStop, KVMainDialogController::ZoomStopForMagnification(preview->GetMagnification()));
}

TEST_F(MainDialogMessagesTest, TiltResetByAnOptionDoubleClickButNotByThePen)
{
    // A reset needs both the second click and the tilt handle under the pointer. The pen blocks it
    // only with a brush tool: tool 5 with the tablet keeps the tilt, tool 4 with the tablet resets
    // it.
    struct Row {
        int tool;
        bool tablet;
        double clicks;
        int hoverPart;
        bool reset;
    } rows[] = {
        {4, false, 2.0, KVFocusBug::kTiltHandle, true},  {4, false, 1.0, KVFocusBug::kTiltHandle, false},
        {4, false, 2.0, KVFocusBug::kBody, false},       {5, true, 2.0, KVFocusBug::kTiltHandle, false},
        {4, true, 2.0, KVFocusBug::kTiltHandle, true},
    };
    for (const Row& row : rows) {
        model.tool = row.tool;
        // Set again for each row, because a row that resets the tilt would leave zeros and make
        // the next one look reset as well.
        model.ApertureTiltVector[model.currentFocusBug] = Vec2{30.0f, -20.0f};
        preview->FocusBug().SetActivePart(row.hoverPart);
        Mouse(10004, {50, 50, 1.0f, row.tablet}, row.clicks);
        const Vec2 tilt = model.ApertureTiltVector[model.currentFocusBug];
        EXPECT_EQ(tilt.x == 0.0f && tilt.y == 0.0f, row.reset) << row.tool << " " << row.clicks;
        // Ends the stroke begun by the down event, so that no pen stroke reaches into the next
        // row.
        Mouse(10006, {50, 50, 1.0f, row.tablet});
    }
}

// 10 navigator pixels at 0.066 are 151.5 image pixels: at 100 % the preview pans by 152.
TEST_F(MainDialogMessagesTest, NavigatorDragPansByTheNavigatorScenesMagnification)
{
    // Sets the navigator view's own magnification to 1, different from its scene's 0.066. A
    // controller that divided by the view's would pan by 10 and not by 152.
    nav->RefreshFromModel();
    ASSERT_FLOAT_EQ(nav->GetMagnification(), 1.0f);
    VPoint down{50, 50};
    VPoint dragged{50, 60};
    Send(10018, reinterpret_cast<long>(&down));
    Send(10019, reinterpret_cast<long>(&dragged));
    // The up is at the last dragged point, so it must add no second pan; the expected list holds
    // exactly one.
    VPoint up = dragged;
    Send(10020, reinterpret_cast<long>(&up));
    EXPECT_EQ(preview->pans, std::vector<VPoint>{(VPoint{0, 152})});
}

TEST_F(MainDialogMessagesTest, CursorTimerFollowsTheToolInsideThePreview)
{
    // The zoom tool shows the limit cursor where it can go no further: at 8.0 when zooming in, and
    // at the view's smallest magnification when Option turns it into zooming out.
    struct Row {
        int tool;
        uint32_t modifiers;
        float magnification;
        int cursor;
    } rows[] = {
        {1, 0, 1.0f, LumakCursor::kHand},       {5, 0, 1.0f, LumakCursor::kBlank},
        {6, 0, 1.0f, LumakCursor::kBlank},      {4, 0, 1.0f, LumakCursor::kArrow},
        {0, 0, 1.0f, LumakCursor::kZoomIn},     {0, 0, 8.0f, LumakCursor::kZoomLimit},
        {0, plat::kModifierOption, 1.0f, LumakCursor::kZoomOut},
        {0, plat::kModifierOption, preview->GetMinMag(), LumakCursor::kZoomLimit},
    };
    // The window's pointer just inside the preview pane's top-left corner.
    static VRect frame;
    // Static so that the lambda below can read it without capturing anything. The window counts
    // its y from the bottom, so the frame's top is subtracted from the content height; one pixel
    // inwards puts the pointer inside the pane.
    frame = preview->GetFrame();
    ui::Window::SetPointerSource([](const ui::Window& window) {
        return ui::PointF{frame.left + 1.0, window.ContentHeight() - (frame.top + 1.0)};
    });
    for (const Row& row : rows) {
        model.tool = row.tool;
        input.Hold(row.modifiers);
        preview->SetMagnification(row.magnification);
        // Switched off first, so that finding it on afterwards proves that this timer message did
        // it.
        preview->m_showOverlays = false;
        Send(2);
        EXPECT_EQ(access.Cursor().getCurrentCursor(), row.cursor) << row.tool << " " << row.magnification;
        EXPECT_TRUE(preview->m_showOverlays);
    }
    input.Hold(0);

    // No row above expects the crop cursor, so it serves as a marker: if it is still there after
    // the timer, the controller did not touch the cursor.
    access.Cursor().setCurrentCursor(LumakCursor::kCrop);
    access.SubDialogOpen() = true;
    Send(2);
    EXPECT_EQ(access.Cursor().getCurrentCursor(), LumakCursor::kCrop) << "a sub-dialog is up";
    access.SubDialogOpen() = false;

    // The pane moves while the pointer stays at the old frame's corner, which is now outside. The
    // timer then switches the overlays off but leaves the cursor to whatever is under the pointer.
    static_cast<ui::HeadlessGLPane*>(previewPane.Pane())->SetOrigin(40, 25);
    Send(2);
    EXPECT_EQ(access.Cursor().getCurrentCursor(), LumakCursor::kCrop) << "outside: left alone";
    EXPECT_FALSE(preview->m_showOverlays);
    // The pointer source is set for the window class as a whole, so it must be taken out again or
    // later tests would get this pointer.
    ui::Window::SetPointerSource(nullptr);
}

TEST_F(MainDialogMessagesTest, EnteringAndLeavingThePreview)
{
    struct Row {
        int tool;
        float magnification;
        uint32_t modifiers;
        int cursor;
    } rows[] = {{1, 1.0f, 0, LumakCursor::kHand},         {6, 1.0f, 0, LumakCursor::kBlank},
                {0, 1.0f, 0, LumakCursor::kZoomIn},        {0, 1.0f, plat::kModifierOption, LumakCursor::kZoomOut},
                {0, 8.0f, 0, LumakCursor::kZoomLimit},     {4, 1.0f, 0, LumakCursor::kArrow}};
    for (const Row& row : rows) {
        model.tool = row.tool;
        preview->SetMagnification(row.magnification);
        input.Hold(row.modifiers);
        // Entering picks the cursor from tool, magnification and modifiers as the timer does;
        // leaving always goes back to the arrow. The last row holds no modifier, so none is left
        // pressed.
        Send(10007);
        EXPECT_EQ(access.Cursor().getCurrentCursor(), row.cursor) << row.tool;
        Send(10008);
        EXPECT_EQ(access.Cursor().getCurrentCursor(), LumakCursor::kArrow);
    }
}

TEST_F(MainDialogMessagesTest, UndoRefreshesEverythingAndKeepsTheCursor)
{
    // One state is recorded before the change and one after it. Undo goes back from the second to
    // the first, which is then the last one left, so another undo must neither change nor refresh
    // anything.
    model.PushModel();
    model.BlurAmount = 0.9f;
    model.PushModel();
    access.Cursor().setCurrentCursor(LumakCursor::kBlank);
    Forget();
    Send(87);
    EXPECT_NE(model.BlurAmount, 0.9f);
    EXPECT_EQ(preview->refreshes, std::vector<int>{15});
    EXPECT_EQ(nav->refreshes, 1);
    EXPECT_EQ(access.Cursor().getCurrentCursor(), LumakCursor::kBlank);
    Forget();
    Send(87); // nothing left to undo
    EXPECT_TRUE(preview->refreshes.empty());
    // The undo that found nothing must not have harmed the redo side: the changed blur amount
    // comes back.
    Send(88);
    EXPECT_EQ(model.BlurAmount, 0.9f);
}

TEST_F(MainDialogMessagesTest, ResetAllRecordsAStepAndTurnsAZoomCursorIntoTheHand)
{
    // After a reset, all three zoom cursors become the hand, while the blank one stays. The
    // history holds one step after each pass, so a reset replaces the earlier steps and does not
    // add to them.
    for (int kind : {LumakCursor::kZoomIn, LumakCursor::kZoomOut, LumakCursor::kZoomLimit, LumakCursor::kBlank}) {
        model.BlurAmount = 0.9f;
        access.Cursor().setCurrentCursor(kind);
        Send(90);
        EXPECT_NE(model.BlurAmount, 0.9f);
        EXPECT_EQ(model.GetUndoModelCount(), 1) << "the factory state is the only step";
        EXPECT_EQ(access.Cursor().getCurrentCursor(), kind == LumakCursor::kBlank ? kind : LumakCursor::kHand);
    }
}

// A host whose property procedure hands out the document's name as UTF-16 in a handle.
struct NameHost {
    // Static because the property procedure is a plain function without a context argument, so
    // this is the only way for a test to hand it the name.
    static inline std::u16string name;
    // In bytes and separate from the name, so that a test can hand out a handle that ends in the
    // middle of the text or of a unit.
    static inline int64_t handleSize = 0;
    static OSErr GetProperty(PIFourCharCode signature, PIFourCharCode key, int32_t, intptr_t*, Handle* complex)
    {
        // On failure the handle argument is left untouched, so the caller has nothing to dispose
        // of. An empty name counts as a failure, like an unknown property.
        if (signature != kPhotoshopSignature || key != propUnicodeName || name.empty())
            return -1;
        *complex = plat::NewHandle(handleSize);
        // Copies the smaller of the two sizes and adds no terminator, so the reader must go by the
        // handle's size.
        std::memcpy(plat::LockHandle(*complex), name.data(), size_t(std::min<int64_t>(handleSize, name.size() * 2)));
        plat::UnlockHandle(*complex);
        return 0;
    }
};

TEST(MainDialogTitle, TextsOfZoomModeAndName)
{
    // Whole percentages are written without decimals, all others with two: 0.5 gives 50%, 0.333
    // gives 33.30%.
    EXPECT_EQ(KVMainDialogTitle::ZoomText(0.333f), "33.30%");
    EXPECT_EQ(KVMainDialogTitle::ZoomText(0.5f), "50%");
    EXPECT_EQ(KVMainDialogTitle::ZoomText(2.0f), "200%");
    EXPECT_EQ(KVMainDialogTitle::ZoomText(0.0667f), "6.67%");

    struct Row {
        int16_t mode;
        const char* text;
        // Each mode number fixes both the name and the depth, so 3 and 11 are both RGB, at 8 and
        // 16 bits. A mode the title does not know gives an empty name and depth 0.
        int depth;
    } rows[] = {{3, "RGB", 8}, {11, "RGB", 16}, {1, "GRAY", 8}, {10, "GRAY", 16}, {4, "", 0}};
    FilterRecord record{};
    for (const Row& row : rows) {
        record.imageMode = row.mode;
        const auto mode = KVMainDialogTitle::ImageModeAndDepth(&record);
        EXPECT_EQ(mode.mode, row.text);
        EXPECT_EQ(mode.depth, row.depth);
    }
    EXPECT_EQ(KVMainDialogTitle::ImageModeAndDepth(nullptr).mode, "RGB");
    EXPECT_EQ(KVMainDialogTitle::DocumentMenuText("Lake", {"RGB", 16}, "33.30%"), "Lake RGB/16 (33.30%)");

    PropertyProcs properties{kCurrentPropertyProcsVersion, kCurrentPropertyProcsCount, &NameHost::GetProperty,
                             nullptr};
    record.propertyProcs = &properties;
    NameHost::name = u"D\u00fcrer";
    NameHost::handleSize = int64_t(NameHost::name.size() * 2);
    EXPECT_EQ(KVMainDialogTitle::DocumentName(&record), "D\xC3\xBCrer");
    // No terminator, and an odd size: nothing is read past the handle's last whole unit.
    NameHost::handleSize = 7;
    EXPECT_EQ(KVMainDialogTitle::DocumentName(&record), "D\xC3\xBCr");
    const size_t live = plat::LiveHandleCount();
    NameHost::name.clear();
    EXPECT_EQ(KVMainDialogTitle::DocumentName(&record), "");
    EXPECT_EQ(KVMainDialogTitle::DocumentName(nullptr), "");
    EXPECT_EQ(plat::LiveHandleCount(), live) << "every handle is disposed";
}

TEST_F(MainDialogMessagesTest, TitleNamesTheDocumentModeAndZoom)
{
    FilterRecord record{};
    record.imageMode = 11;
    PropertyProcs properties{kCurrentPropertyProcsVersion, kCurrentPropertyProcsCount, &NameHost::GetProperty,
                             nullptr};
    record.propertyProcs = &properties;
    NameHost::name = u"Lake";
    // Four units of two bytes each, the whole of the name.
    NameHost::handleSize = 8;
    model.filterRecord = &record;
    preview->SetMagnification(0.333f);
    Send(133);
    EXPECT_EQ(controller->Window()->window().Title(), controller->Window()->windowTitle() + " - Lake (33.30%)");
    // The record is a local of this test, while the model lives on until the fixture is destroyed,
    // so the pointer is taken back before the record goes.
    model.filterRecord = nullptr;
}

TEST_F(MainDialogMessagesTest, PresetsListRowsThatAreNoPresetAnswerNothing)
{
    // The list has no presets bound here, so row 5 lies past its end, and -1 stands for no row at
    // all.
    for (int message : {130, 131})
        for (long row : {-1L, 0L, 5L})
            EXPECT_EQ(Send(message, row), 0) << message << " " << row;
}

TEST_F(MainDialogMessagesTest, APresetRowAnswersItsTooltipAndPreviewImage)
{
    model.LoadPresets();
    const plat::Plist category = model.CreateCategory(plat::Plist::string("Portraits"));
    kvtest::PreviewImageDouble image(64, 48);
    ASSERT_EQ(model.SavePreset(category, "Soft", "Ann", "Gentle light", &image, nullptr), 0);
    // Every optional part is null. The preset is still saved, and its tooltip below shows both
    // titles with nothing after them.
    ASSERT_EQ(model.SavePreset(category, "Bare", nullptr, nullptr, nullptr, nullptr), 0);
    access.BindPresetsList(model.GetPresetTree());
    // Rows: Portraits, Soft, Bare.
    std::unique_ptr<plat::Plist> tooltip(KV2MainDialogMac::takeAnswer(Send(130, 1)));
    ASSERT_TRUE(tooltip);
    // The titles are looked up the same way as the shown text, so the comparison holds in whatever
    // language the strings are loaded.
    const std::string authorTitle =
        KVStringUtils::GetLocalizedString(plat::Plist::string("(STR_PRESET_AUTHOR_TOOLTIP_TITLE)"));
    const std::string descriptionTitle =
        KVStringUtils::GetLocalizedString(plat::Plist::string("(STR_PRESET_DESCRIPTION_TOOLTIP_TITLE)"));
    EXPECT_EQ(tooltip->stringValue(), authorTitle + "Ann\n" + descriptionTitle + "Gentle light");
    std::unique_ptr<plat::Plist> bare(KV2MainDialogMac::takeAnswer(Send(130, 2)));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->stringValue(), authorTitle + "\n" + descriptionTitle);

    // This local hides the fixture's preview view for the rest of the test.
    std::unique_ptr<plat::Plist> preview(KV2MainDialogMac::takeAnswer(Send(131, 1)));
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->type(), plat::PlistType::Data);
    EXPECT_GT(preview->dataValue().size(), 2u);
    EXPECT_EQ(preview->dataValue()[0], 0xFF) << "a JPEG";
    EXPECT_EQ(Send(131, 2), 0) << "a preset without a preview image";
    EXPECT_EQ(Send(130, 0), 0) << "a category";
}

// Help files, web links, the about box and the preferences with the filter bundle's texts, a
// stand-in opener and answers in place of the user.
class MainDialogCommandsTest : public MainDialogMessagesTest {
protected:
    static void SetUpTestSuite() { ASSERT_NE(plat::Bundle::Open(KV_FILTER_BUNDLE), nullptr); }
    void SetUp() override
    {
        // The base fixture goes first, since it builds the model, the views and the window that
        // the commands act on.
        MainDialogMessagesTest::SetUp();
        LumakErrors::CreateLogFolder();
        KVFilterDialogServices::InstallIntoModule();
        // The script writes its argument under a temporary name and then renames it. Opened waits
        // only for the file to exist, so writing it in place could let the test read it half
        // written.
        kvtest::WriteFileText(bin_ + "/xdg-open", "#!/bin/sh\n"
                                                  "printf '%s' \"$1\" > \"$KV_OPENER_LOG/call.tmp\"\n"
                                                  "mv \"$KV_OPENER_LOG/call.tmp\" \"$KV_OPENER_LOG/call\"\n");
        std::filesystem::permissions(bin_ + "/xdg-open", std::filesystem::perms::owner_all);
    }
    void TearDown() override
    {
        KVDialogServices::Install(nullptr);
        MainDialogMessagesTest::TearDown();
    }
    // What the opener (another process) was given by one message; empty when nothing was opened
    // within `patience`, which only a message expected to open nothing shortens.
    std::string Opened(int message, std::chrono::milliseconds patience = kvtest::kPatience)
    {
        // The call of an earlier message is removed first, or it would be taken for this one's.
        std::filesystem::remove(calls_ + "/call");
        Send(message);
        kvtest::WaitUntil([&] { return std::filesystem::exists(calls_ + "/call"); }, patience);
        return std::filesystem::exists(calls_ + "/call") ? kvtest::ReadFileText(calls_ + "/call") : std::string();
    }

    std::string bin_ = kvtest::MakeTempDir("bin");
    std::string calls_ = kvtest::MakeTempDir("calls");
    std::string share_ = kvtest::MakeTempDir("share");
    kvtest::ScopedEnv path_{"PATH", bin_ + ":" + std::getenv("PATH")};
    kvtest::ScopedEnv log_{"KV_OPENER_LOG", calls_};
    kvtest::ScopedEnv installed_{"KESTROVANE_SHARE_DIR", share_};
};

TEST_F(MainDialogCommandsTest, HelpFilesAndLinksOpenTheInstalledPagesWithTheDefaultApplication)
{
    // The folder names contain spaces on purpose: messages 106 and 117 hand the opener a plain
    // path, the link messages a file URL in which each space must be written as %20.
    const std::string help = share_ + "/Lumak Works/Kestrovane 2/Help/";
    std::filesystem::create_directories(help);
    for (const char* file : {"Getting Started.html", "Kestrovane 2 Help.html", "Tutorials.html", "Presets.html"})
        kvtest::WriteFileText(help + file, "<html></html>");
    EXPECT_EQ(Opened(106), help + "Getting Started.html");
    EXPECT_EQ(Opened(117), help + "Kestrovane 2 Help.html");
    const std::string helpURL = plat::FileURL(help);
    EXPECT_EQ(helpURL.find(' '), std::string::npos) << helpURL;
    EXPECT_EQ(Opened(116), helpURL + "Tutorials.html");
    EXPECT_EQ(Opened(118), helpURL + "Tutorials.html");
    EXPECT_EQ(Opened(122), helpURL + "Kestrovane%202%20Help.html");
    EXPECT_EQ(Opened(123), helpURL + "Presets.html");

    // Message 107 asks for the batch processing page, which is not among the files written above.
    // Nothing will ever appear, so the wait is cut to one second.
    EXPECT_EQ(Opened(107, std::chrono::seconds(1)), "") << "a help file that is not installed is not opened";
    std::filesystem::remove(help + "Presets.html");
    EXPECT_EQ(Opened(123, std::chrono::seconds(1)), "");
    const std::string log = kvtest::ReadFileText(LumakErrors::LogPath());
    // The two kinds of command log different words, "no help page at" for files and "no page at"
    // for links. Both name the plain path, without the URL's escapes.
    EXPECT_NE(log.find("no help page at \"" + help + "Batch Processing.html\""), std::string::npos) << log;
    EXPECT_NE(log.find("no page at \"" + help + "Presets.html\""), std::string::npos) << log;
}

TEST_F(MainDialogCommandsTest, AnOpenerThatCannotStartIsLoggedWithItsReason)
{
    std::filesystem::create_directories(share_ + "/Lumak Works/Kestrovane 2/Help");
    kvtest::WriteFileText(share_ + "/Lumak Works/Kestrovane 2/Help/Kestrovane 2 Help.html", "<html></html>");
    std::filesystem::remove(bin_ + "/xdg-open");
    // PATH is narrowed to the now empty folder, so an xdg-open installed on the machine cannot be
    // found either. The page itself exists, so the missing program is the only reason left to
    // fail.
    kvtest::ScopedEnv noOpener("PATH", bin_);
    // Sent without waiting for an opener call, since the failure to start has to be in the log by
    // the time the message returns.
    Send(117);
    const std::string log = kvtest::ReadFileText(LumakErrors::LogPath());
    EXPECT_NE(log.find("the default application did not open \"" + share_ +
                       "/Lumak Works/Kestrovane 2/Help/Kestrovane 2 Help.html\": No such file or directory"),
              std::string::npos)
        << log;
}

TEST_F(MainDialogCommandsTest, AboutAndPreferencesSilenceTheCursorWhileOpen)
{
    ui::TestScript script;
    // Filled while each dialog is up, because the flag is already false again when Send returns.
    // Its two entries also show that each message opened its dialog once.
    std::vector<bool> openWhileShown;
    for (const char* nib : {kLumakAboutBoxName, DialogNibs::kPreferences})
        script.Always(nib, [&](ui::Window& window) {
            openWhileShown.push_back(access.SubDialogOpen());
            // Closes the dialog as a user would: by its cancel button if it has one, otherwise by
            // its OK button. Without a click the message would not return.
            ui::Control* cancel = window.Outlet("_cancel");
            (cancel ? cancel : window.Outlet("_ok"))->UserClick();
        });
    ui::ScopedTestScript scope(script);
    EXPECT_EQ(Send(83), 0);
    EXPECT_FALSE(access.SubDialogOpen());
    EXPECT_EQ(Send(84), 0);
    EXPECT_FALSE(access.SubDialogOpen());
    EXPECT_EQ(openWhileShown, (std::vector<bool>{true, true}));
}

} // namespace
