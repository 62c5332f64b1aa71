// The main dialog's controller and its window together, with the real preview and navigator on a
// small image: the window's controls and menu commands reach the controller's handlers with the
// values they expect, and the dialog's modal run answers the test script's gestures. Headless the
// gestures call the controls' user operations; under Qt they are input events on the widgets.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLayoutItem>
#include <QPixmap>
#include <QPointingDevice>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QTabletEvent>
#include <QWidget>
#include <QWindow>

#include "DialogTestSupport.h"
#include "GLViewTestSupport.h"
#include "ModelClassWideValues.h"
#include "QtGesturePlayer.h"
#include "RecordingServices.h"
#include "dialog/KVMainDialogController.h"
#include "engine/CompositorFixture.h"
#include "launch/DoMainDialog.h"
#include "platform/Bundle.h"
#include "shared/KVStringUtils.h"
#include "support/WaitUntil.h"
#include "ui/GLPane.h"
#include "ui/Menu.h"

// Starts the controller as the dialog's run does, without the run's loading and storing of the
// persistent values: the panes filled, the cursor timer let through.
class KVMainDialogControllerTestAccess {
public:
    explicit KVMainDialogControllerTestAccess(KVMainDialogController& c) : c_(c) {}
    void StartRun()
    {
        c_.m_subDialogOpen = false;
        c_.enabled = false;
        c_.RefreshAllFromModel();
        c_.enabled = true;
        c_.UpdateNavROI();
    }

private:
    KVMainDialogController& c_;
};

namespace kvtest {
namespace {

const auto* const kBundle = testing::AddGlobalTestEnvironment(new CompositorBundle);

// The filter bundle's texts and toolbar logo, copied into the test's bundle: the window shows
// what it shows in the filter.
class FilterResources : public testing::Environment {
public:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const std::shared_ptr<plat::Bundle> bundle = plat::Bundle::WithIdentifier(KVStringUtils::kBundleIdentifier);
        ASSERT_TRUE(bundle);
        const fs::path from = KV_FILTER_RESOURCES;
        const fs::path to = bundle->resourcePath();
        const auto replace = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::copy(from / "en.lproj", to / "en.lproj", replace);
        fs::copy(from / "logo.png", to / "logo.png", replace);
    }
};
const auto* const kFilterResources = testing::AddGlobalTestEnvironment(new FilterResources);

using M = KVMainDialogModel;
using ui::FourCharCode;

// Passes every message on to the controller and keeps its number.
class MessageLog : public LumakMessageHandler {
public:
    explicit MessageLog(KVMainDialogController& controller) : controller_(controller) { enabled = true; }
    long HandleMessage(int message, long value, double extra) override
    {
        numbers.push_back(message);
        return controller_.HandleMessage(message, value, extra);
    }
    // The messages of controls, menus and keys: without the timers, draws, sizes and pointer
    // presence that the screen sends on its own.
    std::vector<int> Actions() const
    {
        static const std::set<int> kOwn = {2, 20, 128, 10002, 10003, 10007, 10008, 10009, 10016, 10017};
        std::vector<int> actions;
        for (int number : numbers)
            if (!kOwn.count(number))
                actions.push_back(number);
        return actions;
    }
    std::vector<int> numbers;

private:
    KVMainDialogController& controller_;
};


// The picture a GL pane shows: from the screen under Qt, from its surface headless.
QImage PanePicture(ui::GLPane& pane)
{
    if (auto* headless = dynamic_cast<ui::HeadlessGLPane*>(&pane)) {
        headless->Draw(true);
        const PanePixels pixels = ReadPane(*headless);
        return QImage(pixels.bytes.data(), pixels.width, pixels.height, pixels.width * 4, QImage::Format_RGBA8888)
            .mirrored();
    }
    QWidget* widget = pane.Widget();
    if (!widget)
        return {};
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
}

// More than a few colours: the pane drew the image, not just its clear colour.
bool Drawn(const QImage& picture, const std::string& name)
{
    if (picture.isNull())
        return false;
    std::filesystem::create_directories(KV_SCREENSHOT_DIR);
    picture.save(QString::fromStdString(std::string(KV_SCREENSHOT_DIR) + "/" + name + ".png"), "PNG");
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            colours.insert(picture.pixel(x, y));
    return colours.size() > 8;
}

class MainDialogTogetherTest : public testing::Test {
protected:
    void SetUp() override
    {
        KVDialogServices::Install(&services);
        ResetClassWideValues();
        gFilterHostVersion = 300;
        model = NewCompositorModel();
        model->PushModel();
        controller = std::make_unique<KVMainDialogController>();
        controller->SetModel(model.get());
        ASSERT_EQ(controller->Init(), 0);
        dialog = controller->Window();
        log = std::make_unique<MessageLog>(*controller);
        dialog->setEventHandler(log.get());
        KVMainDialogControllerTestAccess(*controller).StartRun();
        if (ExpectsQt())
            player = std::make_unique<ui::QtGesturePlayer>();
        else
            player = std::make_unique<ui::HeadlessGesturePlayer>();
    }
    void TearDown() override
    {
        if (dialog)
            dialog->setEventHandler(nullptr);
        controller.reset();
        model.reset();
        gFilterHostVersion = 0;
        KVDialogServices::Install(nullptr);
        ResetClassWideValues();
    }

    // The window that holds the outlet: the main one or the pane's own.
    ui::Window& WindowOf(const std::string& outlet)
    {
        for (int index = 0; index < dialog->collapsiblePanesView().numberOfPanes(); ++index) {
            ui::Window& pane = dialog->collapsiblePanesView().collapsibleViewAtIndex(index)->content();
            if (pane.Outlet(outlet))
                return pane;
        }
        return dialog->window();
    }
    ui::Control& Outlet(const char* name)
    {
        ui::Control* control = dialog->Outlet(name);
        EXPECT_NE(control, nullptr) << name;
        static ui::Control none(ui::ControlKind::Label, "none");
        return control ? *control : none;
    }
    // One gesture, played on the window of its control by this binary's backend.
    void Play(ui::Gesture::Kind kind, const std::string& outlet, int index = 0, double value = 0.0,
              std::string text = {})
    {
        ui::Gesture gesture;
        gesture.kind = kind;
        gesture.outlet = outlet;
        gesture.index = index;
        gesture.value = value;
        gesture.text = std::move(text);
        player->Play(gesture, WindowOf(outlet));
    }
    void Click(const std::string& outlet) { Play(ui::Gesture::Kind::Click, outlet); }
    void Choose(const std::string& outlet, int index) { Play(ui::Gesture::Kind::Choose, outlet, index); }
    // A slider moved one step up.
    void Step(const char* outlet) { Play(ui::Gesture::Kind::SetValue, outlet, 0, Outlet(outlet).Value() + 1.0); }
    void TypeAndReturn(const std::string& outlet, const std::string& text)
    {
        Play(ui::Gesture::Kind::Type, outlet, 0, 0.0, text);
        Play(ui::Gesture::Kind::Key, outlet, ui::kKeyReturn);
    }
    // A zoom-stop or tool button shown pressed in: on the screen under Qt.
    bool Pressed(const char* name)
    {
        ui::Control& button = Outlet(name);
        if (auto* widget = qobject_cast<QPushButton*>(button.Widget()))
            return widget->isChecked();
        return button.Value() == 1.0;
    }
    void Show()
    {
        dialog->window().MakeKeyAndOrderFront();
        QCoreApplication::processEvents();
    }
    // The undo history's newest snapshot and length: a step replaces the snapshot (the length
    // stops growing at the history's limit), a reset of everything starts a history of one.
    struct History {
        const void* newest;
        int length;
        bool operator==(const History&) const = default;
    };
    History Newest() const { return {model->GetUndoRedoModel(0), model->GetUndoModelCount()}; }

    ProgressLog progress;
    RecordingServices services{progress};
    InputProbe input;
    std::unique_ptr<M> model;
    std::unique_ptr<KVMainDialogController> controller;
    KV2MainDialogMac* dialog = nullptr;
    std::unique_ptr<MessageLog> log;
    std::unique_ptr<ui::GesturePlayer> player;
};

TEST_F(MainDialogTogetherTest, EachControlAndCommandReachesItsHandlerWithItsValue)
{
    Show();
    struct Case {
        const char* what;
        std::function<void()> gesture;
        std::vector<int> messages;
        std::function<bool()> changed;
        bool recorded;
    };
    const std::vector<Case> cases = {
        {"toolbar: 4:1", [&] { Click("_fourToOneButton"); }, {98},
         [&] { return model->zoomStop == 3 && dialog->window().Title().find("(25%)") != std::string::npos; }, 0},
        {"toolbar: auto brush", [&] { Click("_autoBrushModeButton"); }, {73}, [&] { return model->tool == 6; }, 0},
        {"toolbar: preview box", [&] { Click("_showPreviewCheckBox"); }, {82}, [&] { return !M::m_bShowPreview; }, 0},
        {"focus bug: shape", [&] { Choose("_apertureShapePopupButton", 1); }, {12},
         [&] { return model->ApertureShape[0] == 1; }, 1},
        {"focus bug: add", [&] { Click("_apertureAddButton"); }, {17}, [&] { return model->focusBugCount == 2; }, 1},
        // The newest bug is on top: row 1 is the first bug.
        {"focus bug: list row", [&] { Choose("_apertureList", 1); }, {19},
         [&] { return model->currentFocusBug == 0 && Outlet("_apertureList").SelectedIndex() == 1; }, 1},
        {"focus bug: feather field", [&] { TypeAndReturn("_apertureFeatherEditTextField", "35"); }, {14},
         [&] { return model->ApertureFeather[model->currentFocusBug] == 0.35f && Outlet("_apertureFeatherSlider").Value() == 35; },
         1},
        {"blur: amount slider", [&] { Step("_blurAmountSlider"); }, {22},
         [&] { return std::lround(model->BlurAmount2 * 100) == long(Outlet("_blurAmountSlider").Value()); }, 1},
        {"blur: iris", [&] { Choose("_irisShapePopUpButton", 2); }, {29}, [&] { return model->BlurShape2 == 5; }, 1},
        {"blur: rotation field", [&] { TypeAndReturn("_irisRotationTextField", "-200"); }, {33},
         [&] { return model->BlurRotation == -180 && Outlet("_irisRotationTextField").Text() == "-180"; }, 1},
        {"blur: version", [&] { Choose("_blurVersionPopUpButton", 0); }, {27},
         [&] { return model->BlurVersion == 1 && !Outlet("_irisShapePopUpButton").IsEnabled(); }, 1},
        {"vignette: lightness field", [&] { TypeAndReturn("_vignetteLightnessEditTextField", "30"); }, {36},
         [&] { return model->VignetteLightness == 0.3f && Outlet("_vignetteLightnessSlider").Value() == 30; }, 1},
        {"vignette: reset", [&] { Click("_vignetteResetButton"); }, {34},
         [&] { return Outlet("_vignetteLightnessSlider").Value() == std::lround(model->VignetteLightness * 100); }, 1},
        {"options: grain box", [&] { Click("_grainEnabledCheckBox"); }, {49},
         [&] { return model->GrainNoiseEnabled && Outlet("_grainStrengthSlider").IsEnabled(); }, 1},
        {"options: image box", [&] { Click("_imageEnabledCheckBox"); }, {44},
         [&] { return model->ImageAdjustmentsEnabled && Outlet("_imageContrastEditText").IsEnabled(); }, 1},
        {"options: contrast field", [&] { TypeAndReturn("_imageContrastEditText", "250"); }, {48},
         [&] { return model->ImageContrast == 100 && Outlet("_imageContrastEditText").Text() == "100"; }, 1},
        {"options: reset", [&] { Click("_optionsResetButton"); }, {50},
         [&] { return model->ImageContrast == 0 && !Outlet("_grainStrengthSlider").IsEnabled(); }, 1},
        {"masking: mode button", [&] { Click("_maskPaintModeButton"); }, {54}, [&] { return M::m_maskMode == 1; }, 0},
        {"masking: size field", [&] { TypeAndReturn("_maskBrushSizeTextField", "250"); }, {57},
         [&] { return M::m_brushSize == 250; }, 0},
        {"masking: feather slider", [&] { Step("_maskBrushFeatherSlider"); }, {59},
         [&] { return M::m_brushFeather == 51 && Outlet("_maskBrushFeatherTextField").Text() == "51"; }, 0},
        {"masking: show mask", [&] { Click("_maskShowButton"); }, {56}, [&] { return M::m_bShowAperture; }, 0},
        {"masking: reset", [&] { Click("_maskResetButton"); }, {53}, [] { return true; }, 1},
        {"menu: opacity 60 %", [&] { dialog->handleMenuCommand({FourCharCode("fbOP"), 3}); }, {8},
         [&] { return M::m_bugOpacity == 0.6f; }, 0},
        {"menu: grid off", [&] { dialog->handleMenuCommand({FourCharCode("fbGR"), 3}); }, {10},
         [&] { return M::m_focusBugGridMode == 3; }, 0},
        {"menu: navigator pane", [&] { dialog->handleMenuCommand({FourCharCode("Pnel"), 1}); }, {129},
         [&] { return !dialog->isNavigatorPaneExpanded() && !controller->NavView().m_expanded; }, 0},
        {"menu: zoom in", [&] { dialog->handleMenuCommand({FourCharCode("Zin "), 0}); }, {91},
         [&] { return controller->PreviewView().GetMagnification() > 0.25f; }, 0},
        {"menu: undo", [&] { dialog->handleMenuCommand({FourCharCode("undo"), 0}); }, {89},
         [&] { return model->GetUndoPosition() == 1 && Outlet("_optionsResetButton").IsEnabled(); }, 0},
        {"menu: reset all", [&] { dialog->handleMenuCommand({FourCharCode("RstA"), 0}); }, {90},
         [&] { return model->focusBugCount == 1 && model->GetUndoModelCount() == 1; }, 1},
    };
    for (const Case& c : cases) {
        log->numbers.clear();
        const History newest = Newest();
        c.gesture();
        EXPECT_EQ(log->Actions(), c.messages) << c.what;
        EXPECT_TRUE(c.changed()) << c.what;
        EXPECT_EQ(Newest() != newest, c.recorded) << c.what;
    }
}

// A pen stroke across the preview: Qt tablet events under Qt, the pane's events headless.
void PenStroke(ui::GLPane& pane, float pressure, const std::function<void()>& midStroke)
{
    // Inside the image, which the preview shows in its middle.
    const QPointF centre(pane.Width() / 2.0, pane.Height() / 2.0);
    const std::vector<QPointF> points = {centre - QPointF(10, 4), centre, centre + QPointF(10, 4)};
    if (QWindow* surface = pane.SurfaceWindow()) {
        static const QPointingDevice* stylus = new QPointingDevice(
            "stylus", 78, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
        auto send = [&](QEvent::Type type, QPointF at, double force, Qt::MouseButton button, Qt::MouseButtons held) {
            QTabletEvent event(type, stylus, at, surface->mapToGlobal(at), force, 0, 0, 0, 0, 0, Qt::NoModifier, button,
                               held);
            QCoreApplication::sendEvent(surface, &event);
        };
        send(QEvent::TabletPress, points[0], pressure, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::TabletMove, points[1], pressure, Qt::NoButton, Qt::LeftButton);
        midStroke();
        send(QEvent::TabletMove, points[2], pressure, Qt::NoButton, Qt::LeftButton);
        send(QEvent::TabletRelease, points[2], 0, Qt::LeftButton, Qt::NoButton);
        return;
    }
    auto at = [&](QPointF point) {
        ui::PaneMouseEvent event;
        event.x = point.x();
        event.y = point.y();
        event.tablet = true;
        event.pressure = pressure;
        return event;
    };
    pane.Listener()->PaneMouseDown(at(points[0]));
    pane.Listener()->PaneMouseDragged(at(points[1]));
    midStroke();
    pane.Listener()->PaneMouseDragged(at(points[2]));
    pane.Listener()->PaneMouseUp(at(points[2]));
}

// The panes' controls that are cut: reaching past the viewport of the panes' scroll area (under
// its scroll bar) or squeezed below the least width that shows them whole. Empty headless.
std::vector<std::string> CutPaneControls(KV2MainDialogMac& dialog)
{
    auto* scroll = qobject_cast<QScrollArea*>(dialog.Outlet("_panesScrollView")->Widget());
    if (!scroll)
        return {};
    const QWidget* viewport = scroll->viewport();
    std::vector<std::string> cut;
    for (int index = 0; index < dialog.collapsiblePanesView().numberOfPanes(); ++index) {
        QWidget* pane = dialog.collapsiblePanesView().collapsibleViewAtIndex(index)->content().Widget();
        for (QWidget* widget : pane->findChildren<QWidget*>()) {
            if (!widget->objectName().startsWith('_') || !widget->isVisibleTo(pane))
                continue;
            const int right = widget->mapTo(viewport, QPoint(widget->width(), 0)).x();
            const int least = QWidgetItem(widget).minimumSize().width();
            if (right > viewport->width() || widget->width() < least)
                cut.push_back(widget->objectName().toStdString() + " ends at " + std::to_string(right) + " of " +
                              std::to_string(viewport->width()) + ", " + std::to_string(widget->width()) +
                              " wide of " + std::to_string(least));
        }
    }
    return cut;
}

// Ctrl+= typed while the preview has the focus.
void ControlEqualsInPreview(KV2MainDialogMac& dialog)
{
    ui::GLPane& pane = *dialog.previewView()->Pane();
    if (QWindow* surface = pane.SurfaceWindow()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier, "=");
        QCoreApplication::sendEvent(surface, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Equal, Qt::ControlModifier, "=");
        QCoreApplication::sendEvent(surface, &release);
        return;
    }
    // Headless, what the pane does with a key its listener declines: the window's key equivalent.
    if (!pane.Listener()->PaneKey({u"=", false}, true))
        dialog.window().UserKeyEquivalent('=', ui::kModifierControl);
    pane.Listener()->PaneKey({u"=", false}, false);
}

// The bytes of the mask brush's mask that are not the neutral 127.
int PaintedMaskBytes(KVMainDialogModel& model)
{
    LumakPSImageCache* mask = nullptr;
    if (model.GetMaskBrushCache(mask) != 0 || !mask)
        return 0;
    int painted = 0;
    for (int y = 0; y < mask->height; ++y) {
        const auto* row = static_cast<const uint8_t*>(mask->GetData(y));
        for (uint64_t x = 0; x < mask->rowBytes; ++x)
            painted += row[x] != 127;
    }
    return painted;
}

TEST_F(MainDialogTogetherTest, TheDialogRunsOnTheScriptsGestures)
{
    ScriptedSession session;
    ui::TestScript& script = *session.script;
    script.Inspect([&](ui::Window& window) {
        EXPECT_TRUE(ShownOnScreen(window, "main_dialog_together"));
        EXPECT_EQ(CutPaneControls(*dialog), std::vector<std::string>());
        EXPECT_FALSE(Outlet("_logoButton").Image().samples.empty());
        if (auto* logo = qobject_cast<QPushButton*>(Outlet("_logoButton").Widget())) {
            EXPECT_FALSE(logo->icon().isNull());
        }
        EXPECT_TRUE(Drawn(PanePicture(*dialog->previewView()->Pane()), "main_dialog_together_preview"));
        EXPECT_TRUE(Drawn(PanePicture(*dialog->navView()->Pane()), "main_dialog_together_navigator"));
    });

    // A slider drag: one step, one undo snapshot, and the menu can undo it.
    script.Inspect([&](ui::Window&) {
        const History newest = Newest();
        const float midpoint = model->VignetteMidpoint;
        Step("_vignetteMidpointSlider");
        EXPECT_FLOAT_EQ(model->VignetteMidpoint, midpoint + 0.01f);
        EXPECT_NE(Newest(), newest);
        EXPECT_TRUE(dialog->undoMenuEnabled());
        ASSERT_NE(dialog->MenuOutlet("_undoMenuItem"), nullptr);
        EXPECT_EQ(dialog->MenuOutlet("_undoMenuItem")->Title(), "Undo");
    });

    // A zoom-stop click: the title follows the magnification.
    std::string title;
    script.Inspect([&](ui::Window& window) {
        title = window.Title();
        // The small image shows at 100 %, with the model's focus-bug tool.
        EXPECT_TRUE(Pressed("_oneToOneButton"));
        EXPECT_TRUE(Pressed("_focusBugModeButton"));
        EXPECT_FALSE(Pressed("_panModeButton"));
    });
    script.Click("_fourToOneButton");
    script.Inspect([&](ui::Window& window) {
        EXPECT_NE(window.Title(), title);
        EXPECT_NE(window.Title().find("(25%)"), std::string::npos) << window.Title();
        EXPECT_EQ(model->zoomStop, 3);
        EXPECT_TRUE(Pressed("_fourToOneButton"));
        EXPECT_FALSE(Pressed("_oneToOneButton"));
    });

    // Ctrl+= with the preview focused zooms in once.
    script.Inspect([&](ui::Window& window) {
        log->numbers.clear();
        ControlEqualsInPreview(*dialog);
        EXPECT_EQ(std::count(log->numbers.begin(), log->numbers.end(), 91), 1);
        // One zoom stop up from 25 %.
        EXPECT_NEAR(controller->PreviewView().GetMagnification(), 0.333f, 1e-4);
        EXPECT_NE(window.Title().find("(33.30%)"), std::string::npos) << window.Title();
    });

    // Return in a number field commits the field and applies nothing.
    script.Inspect([&](ui::Window&) {
        log->numbers.clear();
        TypeAndReturn("_vignetteLightnessEditTextField", "20");
        EXPECT_FLOAT_EQ(model->VignetteLightness, 0.2f);
        EXPECT_EQ(log->Actions(), (std::vector<int>{36}));
        EXPECT_EQ(dialog->drc(), 0);
    });

    // Undo refreshes every control from the model without a control sending a message.
    script.Inspect([&](ui::Window& window) {
        log->numbers.clear();
        EXPECT_TRUE(window.UserKeyEquivalent('Z', ui::kModifierControl));
        EXPECT_EQ(log->Actions(), (std::vector<int>{89}));
        EXPECT_FLOAT_EQ(model->VignetteLightness, 0.5f);
        EXPECT_EQ(Outlet("_vignetteLightnessEditTextField").Text(), "50");
        EXPECT_EQ(dialog->MenuOutlet("_undoMenuItem")->Title(), "Redo");
    });

    // A pen stroke with the mask brush paints, scaled by the pressure, and then gives the brush
    // its values back.
    script.Click("_maskBrushModeButton");
    script.Inspect([&](ui::Window&) {
        ASSERT_EQ(model->tool, 5);
        M::m_brushSizePressure = true;
        M::m_brushOpacityPressure = true;
        const History newest = Newest();
        ASSERT_EQ(PaintedMaskBytes(*model), 0);
        PenStroke(*dialog->previewView()->Pane(), 0.5f, [] {
            EXPECT_EQ(M::m_brushSize, 50);
            EXPECT_EQ(M::m_brushOpacity, 20);
        });
        EXPECT_EQ(M::m_brushSize, 100);
        EXPECT_EQ(M::m_brushOpacity, 40);
        EXPECT_GT(PaintedMaskBytes(*model), 0);
        EXPECT_NE(Newest(), newest) << "the mouse up records the stroke";
    });
    script.CloseBox();
    EXPECT_EQ(dialog->doModal(), 2);
    EXPECT_TRUE(script.Finished());
}

// The Edit menu's one item follows the undo history: Undo while a step can be undone, Redo after
// an undo, and its command runs only while the controller enabled it.
TEST_F(MainDialogTogetherTest, TheUndoItemFollowsTheHistory)
{
    ScriptedSession session;
    ui::TestScript& script = *session.script;
    script.Inspect([&](ui::Window& window) {
        ui::MenuItem* item = dialog->MenuOutlet("_undoMenuItem");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(dialog->MenuOutlet("_redoMenuItem"), nullptr) << "one item serves both";
        EXPECT_FALSE(dialog->undoMenuEnabled()) << "nothing to undo yet";
        log->numbers.clear();
        window.UserKeyEquivalent('Z', ui::kModifierControl);
        EXPECT_TRUE(log->Actions().empty()) << "the command runs only while the controller enabled it";

        struct Row {
            const char* what;
            std::function<void()> act;
            const char* title;
            int position;
        };
        const Row steps[] = {
            {"a change", [&] { Click("_hiliteEnabledCheckBox"); }, "Undo", 0},
            {"undo", [&] { item->Owner().UserChoose(*item); }, "Redo", 1},
            {"redo by the same item", [&] { item->Owner().UserChoose(*item); }, "Undo", 0},
            {"another change", [&] { Click("_hiliteEnabledCheckBox"); }, "Undo", 0},
        };
        for (const Row& step : steps) {
            step.act();
            EXPECT_EQ(item->Title(), step.title) << step.what;
            EXPECT_TRUE(dialog->undoMenuEnabled()) << step.what;
            EXPECT_EQ(model->GetUndoPosition(), step.position) << step.what;
        }
        EXPECT_EQ(model->GetUndoModelCount(), 3);
    });
    script.CloseBox();
    EXPECT_EQ(dialog->doModal(), 2);
}

// The View menu's marks and the document item follow the controller's values through the window.
TEST_F(MainDialogTogetherTest, TheMenusShowTheDialogsState)
{
    ScriptedSession session;
    ui::TestScript& script = *session.script;
    script.Inspect([&](ui::Window& window) {
        auto checked = [&](std::initializer_list<const char*> items) {
            std::vector<bool> marks;
            for (const char* name : items)
                marks.push_back(dialog->MenuOutlet(name) && dialog->MenuOutlet(name)->IsChecked());
            return marks;
        };
        auto choose = [&](const char* name) {
            ui::MenuItem* item = dialog->MenuOutlet(name);
            ASSERT_NE(item, nullptr) << name;
            EXPECT_TRUE(item->Owner().UserChoose(*item)) << name;
        };
        const auto opacities = {"_focusBugOpacity100MenuItem", "_focusBugOpacity80MenuItem",
                                "_focusBugOpacity60MenuItem", "_focusBugOpacity40MenuItem",
                                "_focusBugOpacity20MenuItem"};
        const auto grids = {"_focusBugGridAutoMenuItem", "_focusBugGridOnMenuItem", "_focusBugGridOffMenuItem"};
        EXPECT_EQ(checked(opacities), (std::vector<bool>{true, false, false, false, false}));
        EXPECT_EQ(checked(grids), (std::vector<bool>{true, false, false}));
        choose("_focusBugOpacity40MenuItem");
        choose("_focusBugGridOnMenuItem");
        EXPECT_EQ(M::m_bugOpacity, 0.4f);
        EXPECT_EQ(M::m_focusBugGridMode, 2);
        EXPECT_EQ(checked(opacities), (std::vector<bool>{false, false, false, true, false}));
        EXPECT_EQ(checked(grids), (std::vector<bool>{false, true, false}));

        // Message 133 gave the document item the name, mode and zoom; the title has the zoom.
        ASSERT_NE(dialog->MenuOutlet("_documentMenuItem"), nullptr);
        const std::string document = dialog->MenuOutlet("_documentMenuItem")->Title();
        EXPECT_NE(document.find("RGB/8 ("), std::string::npos) << document;
        const std::string zoom = document.substr(document.find('('));
        EXPECT_EQ(window.Title(), "Kestrovane 2 -  " + zoom);
    });
    script.CloseBox();
    EXPECT_EQ(dialog->doModal(), 2);
}

// The window made larger by the user (on the screen still, whose grabs the tests read): under Qt
// its widget resized, the layout giving the growth to the preview; headless the panes resized as
// that layout does. Returns once the preview took its new size and both panes drew after it.
void GrowWindow(KV2MainDialogMac& dialog, MessageLog& log, int dw, int dh)
{
    ui::GLPane& preview = *dialog.previewView()->Pane();
    const int width = preview.Width() + dw;
    if (QWidget* window = dialog.window().Widget()) {
        log.numbers.clear();
        window->resize(window->width() + dw, window->height() + dh);
        auto drawnSinceResize = [&](int draw) {
            const auto resized = std::find(log.numbers.begin(), log.numbers.end(), 10002);
            return std::find(resized, log.numbers.end(), draw) != log.numbers.end();
        };
        QElapsedTimer timer;
        timer.start();
        const auto settled = [&] { return preview.Width() == width && drawnSinceResize(10003) && drawnSinceResize(10017); };
        while (!settled() && timer.elapsed() < kvtest::kPatience.count() * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(settled()) << "the grown window's panes were not drawn";
        return;
    }
    ui::GLPane& navigator = *dialog.navView()->Pane();
    static_cast<ui::HeadlessGLPane&>(preview).Resize(width, preview.Height() + dh);
    // The fixed column gives the navigator a little less than the size it was made with.
    static_cast<ui::HeadlessGLPane&>(navigator).Resize(navigator.Width() - 12, navigator.Height() - 4);
}

// The box around the pixels of a picture that pass `keep`, as {left, top, right, bottom}.
std::array<int, 4> Box(const QImage& picture, const std::function<bool(QRgb)>& keep)
{
    std::array<int, 4> box{picture.width(), picture.height(), -1, -1};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (keep(picture.pixel(x, y)))
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
}

// How far the middle of a box lies from the middle of its picture, horizontally and vertically.
std::array<double, 2> OffCentre(const QImage& picture, const std::array<int, 4>& box)
{
    return {(box[0] + box[2] + 1) / 2.0 - picture.width() / 2.0, (box[1] + box[3] + 1) / 2.0 - picture.height() / 2.0};
}

bool NotBlack(QRgb pixel) { return qRed(pixel) > 8 || qGreen(pixel) > 8 || qBlue(pixel) > 8; }
bool Red(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 40 && qBlue(pixel) < 40; }

// A larger window: the preview keeps its zoom and the image point at its middle, the navigator its
// frame on what the preview shows, in the middle of the reduced image.
TEST_F(MainDialogTogetherTest, AGrownWindowKeepsTheImageInTheMiddleOfThePreview)
{
    Show();
    LumakPreviewView& view = controller->PreviewView();
    // The small image, whole at 100 %, in the middle.
    GrowWindow(*dialog, *log, 60, 60);
    EXPECT_TRUE(ShownOnScreen(dialog->window(), "main_dialog_grown"));
    EXPECT_FLOAT_EQ(view.GetMagnification(), 1.0f);
    const QImage whole = PanePicture(*dialog->previewView()->Pane());
    EXPECT_TRUE(Drawn(whole, "main_dialog_grown_preview"));
    for (double off : OffCentre(whole, Box(whole, NotBlack)))
        EXPECT_LE(std::abs(off), 1.5);

    // Zoomed in well past the pane's size.
    LumakScene shown;
    for (int step = 0; step < 5 && (view.GetROI(&shown), shown.width > 0.8f * model->scene.width); ++step)
        dialog->handleMenuCommand({FourCharCode("Zin "), 0});
    const float magnification = view.GetMagnification();
    VPoint middle;
    view.GetImageCenter(&middle);
    // The frame alone, without the reduced image, whose colours may hold its red.
    controller->NavView().m_expanded = false;
    GrowWindow(*dialog, *log, 30, 40);
    EXPECT_FLOAT_EQ(view.GetMagnification(), magnification);
    VPoint after;
    view.GetImageCenter(&after);
    EXPECT_EQ(after, middle);
    view.GetROI(&shown);
    ASSERT_LT(shown.width, model->scene.width) << "the preview shows a part of the image";
    const LumakScene& frame = controller->NavView().GetROI();
    EXPECT_EQ((std::array<float, 4>{frame.x, frame.y, frame.width, frame.height}),
              (std::array<float, 4>{shown.x, shown.y, shown.width, shown.height}));
    // Around the middle of the image, which is in the middle of the navigator.
    const QImage navigator = PanePicture(*dialog->navView()->Pane());
    for (double off : OffCentre(navigator, Box(navigator, Red)))
        EXPECT_LE(std::abs(off), 1.5);
}

// The window shown, the small image whole in the preview: the navigator's picture has the whole
// reduced image and each edge of its frame inside the pane that the window's layout gave it (under
// Qt its size on the screen; headless that size given to the pane).
TEST_F(MainDialogTogetherTest, TheNavigatorFramesTheWholeImageInItsLaidOutPane)
{
    log->numbers.clear();
    Show();
    ui::GLPane& pane = *dialog->navView()->Pane();
    if (pane.Widget()) {
        // Drawn after its last resize.
        auto drawnAfterSize = [&] {
            const auto sized = std::find(log->numbers.rbegin(), log->numbers.rend(), 10016);
            return std::find(log->numbers.rbegin(), sized, 10017) != sized;
        };
        QElapsedTimer timer;
        timer.start();
        while (!drawnAfterSize() && timer.elapsed() < kvtest::kPatience.count() * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } else {
        static_cast<ui::HeadlessGLPane&>(pane).Resize(288, 176);
    }
    const LumakScene& roi = controller->NavView().GetROI();
    ASSERT_EQ((std::array<float, 4>{roi.x, roi.y, roi.width, roi.height}),
              (std::array<float, 4>{0.0f, 0.0f, float(model->scene.width), float(model->scene.height)}))
        << "the preview shows the whole image";
    const LumakScene& reduced = controller->NavView().GetScene();
    EXPECT_LE(reduced.pixelWidth(), pane.Width());
    EXPECT_LE(reduced.pixelHeight(), pane.Height());

    const QImage picture = PanePicture(pane);
    EXPECT_TRUE(Drawn(picture, "main_dialog_navigator_whole_image"));
    ASSERT_EQ(picture.size(), QSize(pane.Width(), pane.Height()));
    const std::array<int, 4> frame = WholeRedFrame(
        picture.width(), picture.height(), [&](int x, int y) { return Red(picture.pixel(x, y)); });
    ASSERT_GE(frame[0], 0) << "an edge of the frame is cut off in the " << pane.Width() << " x " << pane.Height()
                           << " pane";
    // The reduced image fills the frame.
    const int midX = (frame[0] + frame[2]) / 2, midY = (frame[1] + frame[3]) / 2;
    auto filled = [&](QPoint at) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (NotBlack(picture.pixel(at + QPoint(dx, dy))))
                    return true;
        return false;
    };
    for (QPoint inside : {QPoint(frame[0] + 4, midY), QPoint(frame[2] - 4, midY), QPoint(midX, frame[1] + 4),
                          QPoint(midX, frame[3] - 4)})
        EXPECT_TRUE(filled(inside)) << inside.x() << ", " << inside.y();
}

} // namespace
} // namespace kvtest
