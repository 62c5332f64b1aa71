// The skinned window and controls as a real window on the X server, moved, resized and closed
// with real input. Headless there is no such window: the frame's drawing is checked on an image
// (SkinTest.cpp).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "DialogTestSupport.h"
#include "KV2NFIControls.h"
#include "KV2NFIWindow.h"
#include "dialog/KV2FrameworkImages.h"
#include "dialog/KV2SkinLooks.h"
#include "ui/Builders.h"
#include "ui/Modal.h"
#include "ui/QtApplication.h"

namespace {

namespace fs = std::filesystem;

// The keys follow the names that the skin asks for: a PNG is registered without its extension, as
// "ButtonFillN", and any other file under its full name, as "ButtonLeftN.tiff".
void RegisterSkinImages()
{
    for (const auto& entry : fs::directory_iterator(KV_SKIN_SOURCE_DIR)) {
        const std::string file = entry.path().filename().string();
        const bool png = entry.path().extension() == ".png";
        kv2_registerFrameworkImage(png ? entry.path().stem().string() : file, kv2_imageFromFile(entry.path().string()));
    }
}

class SkinWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once, so no window is made, and the test body does not run.
        if (!kvtest::ExpectsQt())
            GTEST_SKIP() << "a skinned window is a Qt window; its drawing is tested headless on an image";
        // Qt needs its application object before the first widget is made.
        ui::EnsureApplication();
        KV2SkinLooks::Register();
        RegisterSkinImages();
        windowOwner = std::make_unique<KV2NFIWindow>();
        Window().setWindowTitle("Kestrovane 2 Skin");
        // Raw pointers by Qt's ownership: the layout makes each added widget a child of content,
        // which is then handed to the window.
        auto* content = new QWidget;
        auto* grid = new QGridLayout(content);
        grid->addWidget(new KV2NFIButton("Normal"), 0, 0);
        auto* pressed = new KV2NFIButton("Pressed");
        pressed->setDown(true);
        grid->addWidget(pressed, 0, 1);
        auto* disabled = new KV2NFIButton("Disabled");
        disabled->setEnabled(false);
        grid->addWidget(disabled, 0, 2);
        auto* popUp = new KV2NFIPopUpButton;
        popUp->addItems({"Soft focus", "Tilt shift"});
        grid->addWidget(popUp, 1, 0, 1, 2);
        auto* on = new KV2NFICheckBox("On");
        on->setChecked(true);
        grid->addWidget(on, 2, 0);
        grid->addWidget(new KV2NFICheckBox("Off"), 2, 1);
        auto* off = new KV2NFICheckBox("Disabled");
        off->setEnabled(false);
        grid->addWidget(off, 2, 2);
        grid->addWidget(new KV2EtchedText("Etched label"), 3, 0, 1, 3);
        Window().setContent(content);
        // The callback holds this fixture. TearDown destroys the window while the fixture still
        // exists, so the counter is there for as long as the callback can run.
        Window().setCancelAction([this] { ++cancels; });
        // The tests' pixel positions rest on this size: column 190 is the middle, and (379, 219)
        // is the last pixel.
        Window().setGeometry(100, 100, 380, 220);
        Window().show();
        // Until the window is exposed there is nothing on the screen to grab, and no real mouse
        // input can reach it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    }
    void TearDown() override
    {
        // After a skip the pointer is still null, and reset then does nothing.
        windowOwner.reset();
        kv2_forgetFrameworkImages();
    }

    // The window as the screen shows it, saved as a screenshot.
    QImage Grab(const std::string& name)
    {
        // Paints at once and lets Qt handle its pending events, so that the grab does not catch
        // the state before the last change.
        Window().repaint();
        QCoreApplication::processEvents();
        // Taken from the screen at the window's place, not rendered from the widget, so it shows
        // what the user would see. The RGB32 format makes each pixel opaque, which the comparisons
        // with qRgb need.
        const QImage picture = QGuiApplication::primaryScreen()
                                   ->grabWindow(0, Window().x(), Window().y(), Window().width(), Window().height())
                                   .toImage()
                                   .convertToFormat(QImage::Format_RGB32);
        fs::create_directories(KV_SCREENSHOT_DIR);
        picture.save(QString::fromStdString(std::string(KV_SCREENSHOT_DIR) + "/" + name + ".png"), "PNG");
        return picture;
    }

    // Valid only once SetUp has got past the skip.
    KV2NFIWindow& Window() { return *windowOwner; }

    std::unique_ptr<KV2NFIWindow> windowOwner;
    int cancels = 0;
};

TEST_F(SkinWindowTest, ShowsTheSkinnedFrameAndControlsAsMainAndNot)
{
    for (bool main : {true, false}) {
        // Set directly, without moving the focus. The frame's lines and ground must come out the
        // same in both states.
        Window().setShownAsMain(main);
        const QImage picture = Grab(main ? "skin_window_main" : "skin_window_not_main");
        EXPECT_EQ(picture.pixel(190, 0), qRgb(222, 222, 222));
        EXPECT_EQ(picture.pixel(190, 24), qRgb(102, 102, 102));
        EXPECT_EQ(picture.pixel(190, 120), qRgb(224, 224, 224));
        // Counts from row 30, below the title bar's 25 rows, so the title text does not count. The
        // ground is 224, far above the limit of 96.
        int dark = 0;
        for (int y = 30; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 96;
        EXPECT_GT(dark, 50) << "the controls' text and images are drawn";
    }
    // Cut to the rounded shape: a screen without a compositor shows no black corners.
    EXPECT_FALSE(Window().mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(Window().mask().contains(QPoint(379, 219)));
    // The middle of the top edge and a point just inside the corner must remain, or the mask would
    // cut away more than the rounding.
    EXPECT_TRUE(Window().mask().contains(QPoint(190, 0)));
    EXPECT_TRUE(Window().mask().contains(QPoint(5, 5)));
}

TEST_F(SkinWindowTest, TheTitleBarDragsTheResizeControlResizesAndTheCloseBoxCancels)
{
    const QPoint start = Window().pos();
    // Row 10 lies in the title bar. The pointer travels from (190, 10) to (230, 30), so the window
    // must move by (40, 20).
    QTest::mousePress(&Window(), Qt::LeftButton, {}, QPoint(190, 10));
    QTest::mouseMove(&Window(), QPoint(230, 30));
    QTest::mouseRelease(&Window(), Qt::LeftButton, {}, QPoint(230, 30));
    // The move goes through the X server and may arrive late, so this retries until the position
    // matches or the time runs out. The resize below does the same.
    QTRY_COMPARE(Window().pos(), start + QPoint(40, 20));

    const QSize size = Window().size();
    const QPoint grip = Window().resizeControlRect().center();
    QTest::mousePress(&Window(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(&Window(), grip + QPoint(30, 20));
    QTest::mouseRelease(&Window(), Qt::LeftButton, {}, grip + QPoint(30, 20));
    QTRY_COMPARE(Window().size(), size + QSize(30, 20));
    // The mask has to follow the new size. One left from 380 by 220 would have its rounded corner
    // in the wrong place.
    EXPECT_FALSE(Window().mask().contains(QPoint(Window().width() - 1, Window().height() - 1)));

    // Neither the drag nor the resize may have counted as a cancel, so the click that follows
    // accounts for the 1.
    EXPECT_EQ(cancels, 0);
    QTest::mouseClick(&Window(), Qt::LeftButton, {}, Window().closeBoxRect().center());
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(Window().isVisible()) << "the close box only sends the cancel";
}

} // namespace

namespace {

// A builder that chooses the skinned looks: the controls behave as their kinds on both backends.
bool BuildSkinSample(ui::Window& window)
{
    // Registered here, before the first control asks for a look by its name.
    KV2SkinLooks::Register();
    window.SetTitle("Skinned controls");
    window.Add(ui::ControlKind::Label, "_label", "Etched label", KV2SkinLooks::kEtchedText);
    window.NewRow();
    window.Add(ui::ControlKind::Button, "_button", "Press", KV2SkinLooks::kButton);
    ui::Control& popUp = window.Add(ui::ControlKind::PopUp, "_popUp", {}, KV2SkinLooks::kPopUpButton);
    popUp.AddItem("One");
    popUp.AddItem("Two");
    // Starts on the first item, so that the script's choice of item 1 is a real change.
    popUp.Select(0);
    window.Add(ui::ControlKind::CheckBox, "_check", "Check", KV2SkinLooks::kCheckBox);
    window.NewRow();
    window.Add(ui::ControlKind::Button, "_done", "Done", KV2SkinLooks::kButton);
    return true;
}

TEST(SkinLooks, BuildersChooseTheSkinnedControlsWhichActAsTheirKinds)
{
    ui::RegisterBuilder("KV2SkinSample", BuildSkinSample);
    // The pictures are needed only where the skin is really painted.
    if (kvtest::ExpectsQt())
        RegisterSkinImages();
    std::unique_ptr<ui::Window> window = ui::LoadNib("KV2SkinSample");
    ASSERT_TRUE(window);
    int presses = 0;
    window->Outlet("_button")->SetAction([&](ui::Control&) { ++presses; });
    window->Outlet("_done")->SetAction([](ui::Control&) { ui::stopModal(1); });
    // Ends with 2 where Done ends with 1, so the result tells a run that the script finished from
    // one that nobody answered.
    window->SetUnattendedAction([] { ui::stopModal(2); });
    // Only the Qt backend has widgets behind the controls. The casts show that the chosen look,
    // and not the plain control, was built.
    if (kvtest::ExpectsQt()) {
        EXPECT_TRUE(dynamic_cast<KV2NFIButton*>(window->Outlet("_button")->Widget()));
        EXPECT_TRUE(dynamic_cast<KV2NFIPopUpButton*>(window->Outlet("_popUp")->Widget()));
        EXPECT_TRUE(dynamic_cast<KV2NFICheckBox*>(window->Outlet("_check")->Widget()));
        EXPECT_TRUE(dynamic_cast<KV2EtchedText*>(window->Outlet("_label")->Widget()));
    }
    kvtest::ScriptedSession session;
    // Each control is used once before Done ends the session, and the effects are read afterwards
    // from the same outlets.
    session.script->Click("_button").Choose("_popUp", 1).Click("_check")
        .Inspect([](ui::Window& shown) { EXPECT_TRUE(kvtest::ShownOnScreen(shown, "skin_controls")); })
        .Click("_done");
    EXPECT_EQ(ui::runModal(*window), 1);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(window->Outlet("_popUp")->SelectedIndex(), 1);
    EXPECT_EQ(window->Outlet("_check")->Value(), 1.0);
    kv2_forgetFrameworkImages();
}

} // namespace
