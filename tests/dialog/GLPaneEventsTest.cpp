// The panes' messages: the neutral event records of the window layer turned into numbered
// messages (headless, fed by hand), and under X the Qt pane turning real events into those
// records, drawing before it is shown, presenting what the views drew, and going away first.

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "DialogTestSupport.h"
#include "GLViewTestSupport.h"
#include "dialog/KV2NavViewMac.h"
#include "dialog/KV2PreviewViewMac.h"
#include "dialog/LumakCursor.h"
#include "dialog/LumakMessageHandler.h"
#include "dialog/LumakPreviewView.h"
#include "hostbridge/LumakModel.h"
#include "platform/WindowFramebuffer.h"
#include "platform/Bundle.h"
#include "support/TestFiles.h"
#include "ui/QtApplication.h"
#include "support/WaitUntil.h"

namespace kvtest {
namespace {

// A message as the controller reads it: the record behind an address copied at once.
struct Seen {
    // What value holds depends on message: for some numbers it is the address of a record, for a
    // key it is the character code. Tests read mouse or point afterwards, since an address kept in
    // value may outlive its record.
    int message = 0;
    long value = 0;
    double extra = 0;
    LumakMouse mouse{};
    VPoint point{};
};

// Stands in for the dialog's controller: it logs what a pane sends and gives the answer chosen by
// the test to the two key messages, which decides whether a key counts as handled.
class Recorder : public LumakMessageHandler {
public:
    explicit Recorder(long answer = 1) : answer_(answer) { enabled = true; }
    long HandleMessage(int message, long value, double extra) override
    {
        Seen seen{message, value, extra, {}, {}};
        // The number has to be checked before value is followed. For 10010 it is a character code
        // such as 0xe9, and reading a record at that address would crash.
        if (message == 10004 || message == 10005 || message == 10006 || message == 10009)
            seen.mouse = *reinterpret_cast<const LumakMouse*>(value);
        if (message == 10013 || (message >= 10018 && message <= 10020))
            seen.point = *reinterpret_cast<const VPoint*>(value);
        // The entry goes into the log before the hook runs, so code in onMessage already finds the
        // message there.
        log.push_back(seen);
        if (onMessage)
            onMessage(message);
        // The comparison binds before the conditional, so both 10010 and 10011 return answer_; the
        // other numbers return 0.
        return message == 10010 || message == 10011 ? answer_ : 0;
    }
    std::vector<int> Numbers() const
    {
        std::vector<int> numbers;
        for (const Seen& s : log)
            numbers.push_back(s.message);
        return numbers;
    }
    std::vector<Seen> log;
    // May stay empty. The presenting test sets it to draw while the pane is still inside its draw
    // message.
    std::function<void(int)> onMessage;

private:
    long answer_;
};

// Feigned application state, shared by the tests here. A test that sets it to false has to set it
// back, because the wheel cases that follow depend on it.
bool sActive = true;
bool ActiveSource() { return sActive; }

// Replaces the pane's source of the active state for one test. Without it a wheel event would
// depend on whether the test program happens to be in front; the destructor takes the source away
// again for later tests.
struct ActiveScope {
    ActiveScope() { ui::GLPane::SetApplicationActiveSource(ActiveSource); sActive = true; }
    ~ActiveScope() { ui::GLPane::SetApplicationActiveSource(nullptr); }
};

// Takes x before y, while VPoint lists v before h, so expected points appear swapped: At(30, 40)
// is compared with VPoint{40, 30}.
ui::PaneMouseEvent At(double x, double y, int clicks = 1, ui::PaneButton button = ui::PaneButton::Left)
{
    ui::PaneMouseEvent e;
    e.x = x;
    e.y = y;
    e.clicks = clicks;
    e.button = button;
    return e;
}

TEST(PreviewPaneMessages, TranslationRules)
{
    ActiveScope active;
    KV2PreviewViewMac pane(NewHeadlessPane(200, 100));
    Recorder recorder;
    pane.SetEventHandler(&recorder);
    // Events are fed through the listener interface, the same entry the window layer uses, so no
    // window or event loop is needed and the messages are in the log when the call returns.
    ui::GLPaneListener& in = pane;

    // Each case names the exact sequence expected, an empty list meaning silence. The cases share
    // one pane, so a case that presses the left button must also end the press, or the next would
    // begin in mid-drag. A second lost grab sends nothing, as the first already ended the press.
    // The pane's far edge counts as inside: in a 200 x 100 pane (200, 100) is reported and (201,
    // 50) is not.
    struct Case {
        const char* name;
        std::function<void()> feed;
        std::vector<int> messages;
    } cases[] = {
        {"right button", [&] { in.PaneMouseDown(At(5, 5, 1, ui::PaneButton::Right)); }, {}},
        {"down, drag, up", [&] { in.PaneMouseDown(At(10.4, 20.6)); in.PaneMouseDragged(At(11, 21)); in.PaneMouseUp(At(12, 22)); },
         {10004, 10005, 10006}},
        {"grab lost mid-drag", [&] { in.PaneMouseDown(At(1, 1)); in.PaneGrabLost(); in.PaneGrabLost(); }, {10004, 10006}},
        {"moved inside, on the edge, outside", [&] { in.PaneMouseMoved(At(50, 50)); in.PaneMouseMoved(At(200, 100)); in.PaneMouseMoved(At(201, 50)); },
         {10009, 10009}},
        {"key down and up", [&] { in.PaneKey({u"a", false}, true); in.PaneKey({u"a", true}, true); in.PaneKey({u"a", false}, false); },
         {10010, 10010, 10011}},
        {"dead key", [&] { in.PaneKey({u"", false}, true); }, {}},
        {"wheel inside, outside", [&] { in.PaneWheel({10, 10, -120, 120}); in.PaneWheel({-1, 10, 0, 120}); }, {10013}},
        {"wheel while inactive", [&] { sActive = false; in.PaneWheel({10, 10, 0, 120}); sActive = true; }, {}},
        {"enter, exit", [&] { in.PaneMouseEntered(); in.PaneMouseExited(); }, {10007, 10008}},
        {"resize, draw", [&] { in.PaneResized(); in.PaneDraw(); }, {10002, 10003}},
    };
    for (const Case& c : cases) {
        recorder.log.clear();
        c.feed();
        EXPECT_EQ(recorder.Numbers(), c.messages) << c.name;
    }

    recorder.log.clear();
    // Negative and half positions show how rounding works: half is added and the sum is cut
    // towards zero, so 3.5 becomes 4. The two clicks travel in extra, not in the mouse record.
    ui::PaneMouseEvent stylus = At(-1.7, 3.5, 2);
    stylus.tablet = true;
    stylus.pressure = 0.25f;
    in.PaneMouseDown(stylus);
    ASSERT_EQ(recorder.log.size(), 1u);
    EXPECT_EQ(recorder.log[0].extra, 2.0);
    EXPECT_EQ(recorder.log[0].mouse.h, -1); // -1.7 + 0.5 truncated
    EXPECT_EQ(recorder.log[0].mouse.v, 4);
    EXPECT_TRUE(recorder.log[0].mouse.tablet);
    EXPECT_FLOAT_EQ(recorder.log[0].mouse.pressure, 0.25f);
    // Ends the stylus press, so that the checks below start with no button held.
    in.PaneMouseUp(At(0, 0));

    recorder.log.clear();
    in.PaneWheel({10, 10, -120, 120});
    // A wheel step of 120 becomes one unit. The event gives the horizontal delta first, -120, and
    // the point gives v first, hence {1, -1}.
    EXPECT_EQ(recorder.log[0].point, (VPoint{1, -1}));
    recorder.log.clear();
    in.PaneKey({u"\u00e9", false}, true);
    // The value is the UTF-16 code of the typed character, not a key number, so an accented letter
    // arrives as itself.
    EXPECT_EQ(recorder.log[0].value, 0xe9);
}

// The handler's answer becomes the return value of PaneKey, which tells the window layer whether
// to offer the key elsewhere. With no handler set the key counts as unhandled.
TEST(PreviewPaneMessages, UnhandledKeysPassOnAndEnterFocusesWhenAsked)
{
    auto headless = NewHeadlessPane(50, 50);
    // Ownership moves into the view pane on the next line; this plain pointer stays usable for the
    // focus checks as long as that pane lives.
    auto* raw = headless.get();
    KV2PreviewViewMac pane(std::move(headless));
    Recorder declines(0);
    pane.SetEventHandler(&declines);
    EXPECT_FALSE(pane.PaneKey({u"x", false}, true));
    Recorder takes(1);
    pane.SetEventHandler(&takes);
    EXPECT_TRUE(pane.PaneKey({u"x", false}, true));
    pane.SetEventHandler(nullptr);
    EXPECT_FALSE(pane.PaneKey({u"x", false}, true));

    // Entering without the flag must leave the focus alone; the same event is then repeated with
    // the flag set, so the flag is the sole difference.
    pane.PaneMouseEntered();
    EXPECT_FALSE(raw->Focused());
    pane.setMakeSelfFirstResponderOnMouseEntered(true);
    pane.PaneMouseEntered();
    EXPECT_TRUE(raw->Focused());
}

// The navigator has message numbers of its own and sends plain points instead of mouse records.
// Its rounding agrees with the preview's: (10.5, 20.4) becomes h 11 and v 20. The right button
// sends nothing.
TEST(NavigatorPaneMessages, LeftButtonDragAsPoints)
{
    KV2NavViewMac pane(NewHeadlessPane(200, 150));
    Recorder recorder;
    pane.SetEventHandler(&recorder);
    pane.PaneMouseDown(At(3, 3, 1, ui::PaneButton::Right));
    pane.PaneMouseDown(At(10.5, 20.4));
    pane.PaneMouseDragged(At(30, 40));
    pane.PaneGrabLost();
    pane.PaneResized();
    pane.PaneDraw();
    EXPECT_EQ(recorder.Numbers(), (std::vector<int>{10018, 10019, 10020, 10016, 10017}));
    EXPECT_EQ(recorder.log[0].point, (VPoint{20, 11}));
    // PaneGrabLost brings no position, so the closing message repeats the last one known, that of
    // the drag to (30, 40).
    EXPECT_EQ(recorder.log[2].point, (VPoint{40, 30}));
}

// The view holds a plain pointer to a pane it does not own. Destroying the pane first must clear
// that pointer, and the view must still accept redraw requests, a draw and its disposal.
TEST(PaneLifetime, PaneDestroyedBeforeItsViewIsSafe)
{
    LumakModel model(nullptr);
    model.Init(300, 200, 3);
    model.scene = LumakScene(0, 0, 300, 200);
    model.viewMode = 0;
    auto pane = std::make_unique<KV2PreviewViewMac>(NewHeadlessPane(150, 100));
    auto view = std::make_unique<LumakPreviewView>();
    // The model has to be set before Init, which refuses to run without one.
    view->SetModel(&model);
    LumakScene scene = model.scene;
    ASSERT_EQ(view->Init(pane.get(), scene), 0);
    ASSERT_EQ(view->RefreshFromModel(), 0);
    pane.reset();
    EXPECT_EQ(view->GetView(), nullptr);
    // From here on the view has no pane and so no context to draw in; these calls must return
    // without reaching for either.
    view->PostRedrawMessage();
    view->OnDraw();
    view->Dispose();
    view.reset();
}

// Before init there is no current cursor, shown as -1; init selects kind 0. The test then takes
// away one picture, and after that the whole bundle.
TEST(LumakCursor, KindsPicturesAndTheMissingPictureEntry)
{
    auto headless = NewHeadlessPane(20, 20);
    LumakCursor cursor;
    cursor.SetPane(headless.get());
    EXPECT_EQ(cursor.getCurrentCursor(), -1);

    // A minimal bundle is built on disk. Its identifier has to match the one given to init below,
    // because init receives no path.
    const std::string bundle = MakeTempDir("cursors") + "/Cursors.plugin";
    std::filesystem::create_directories(bundle + "/Contents/Resources");
    WriteFileText(bundle + "/Contents/Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                  "<key>CFBundleIdentifier</key><string>test.cursors</string></dict></plist>");
    ASSERT_TRUE(plat::Bundle::Open(bundle));
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    // Writes a picture for each kind from kHand to kCrop. The loop relies on these kinds being
    // consecutive and on kImageNames being indexed by kind.
    for (int kind = LumakCursor::kHand; kind <= LumakCursor::kCrop; ++kind)
        ASSERT_TRUE(picture.save(QString::fromStdString(bundle + "/Contents/Resources/" +
                                                        LumakCursor::kImageNames[kind] + ".png")));
    LogProbe log;
    cursor.init("test.cursors");
    EXPECT_EQ(LumakErrors::ErrorLogSize(), 0);
    EXPECT_EQ(cursor.getCurrentCursor(), 0);
    cursor.setCurrentCursor(2);
    cursor.setCurrentCursor(7);
    EXPECT_EQ(cursor.getCurrentCursor(), 7);
    // The number kept and the cursor shown are separate things: kind 2 appears on the pane as
    // ZoomIn, kind 7 as Arrow, yet getCurrentCursor still answers 7.
    EXPECT_EQ(headless->Cursors(), (std::vector<ui::PaneCursor>{ui::PaneCursor::Arrow, ui::PaneCursor::ZoomIn,
                                                                   ui::PaneCursor::Arrow}));

    // One missing picture gives one log entry, and so does a bundle that cannot be found: the
    // second failure is not reported once per picture.
    std::filesystem::remove(bundle + "/Contents/Resources/ZoomLimit_C.png");
    cursor.init("test.cursors");
    cursor.init("no.such.bundle");
    std::ifstream in(LumakErrors::LogPath());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "LumakCursor::init A Cursor Image was not loaded correctly. \n"
                    "LumakCursor::init A Cursor Image was not loaded correctly. \n");
}

// --- The Qt pane under X -----------------------------------------------------------------------

class QtPaneTest : public ::testing::Test {
protected:
    // A skip or a fatal failure here keeps the test body from running. That matters because a Qt
    // widget may not be created before the application object exists.
    void SetUp() override
    {
        if (!ExpectsQt())
            GTEST_SKIP() << "the Qt pane runs in the binary on X";
        ASSERT_NE(ui::EnsureApplication(), nullptr);
    }
};

// Uses EXPECT because ASSERT returns without a value and cannot stand in a function that returns
// one. On failure the caller therefore receives an empty pointer and has to cope with it.
std::unique_ptr<ui::GLPane> NewPane(int width, int height)
{
    std::string error;
    auto pane = ui::GLPane::Create(width, height, error);
    EXPECT_TRUE(pane) << error;
    return pane;
}

// Runs the event loop until `done`, with a time-out that only guards against a hang.
void WaitFor(const std::function<bool()>& done)
{
    // A time-out returns silently, so callers check the condition again afterwards. Ten
    // milliseconds bound each round of event handling, so that done is asked often even while
    // events keep arriving.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < kvtest::kPatience.count() * 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A top-level window holding the pane 30 pixels in from its left and 20 down.
std::unique_ptr<QWidget> HoldPane(ui::GLPane& pane)
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(30, 20, 10, 10);
    // Adding the widget to the layout makes it a child of the window, so destroying the window
    // also destroys the pane's widget, although the GLPane object belongs to someone else.
    layout->addWidget(pane.Widget());
    // The extra size equals the margins, 30 + 10 across and 20 + 10 down, so the pane keeps its
    // size: 240 x 120 sits in a window of 280 x 150.
    window->resize(pane.Width() + 40, pane.Height() + 30);
    return window;
}

TEST_F(QtPaneTest, DrawsBeforeShownAndContextsDiffer)
{
    auto first = NewPane(64, 48);
    auto second = NewPane(64, 48);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->Context(), second->Context());
    // glGetString answers null without a current context, and a string cannot be built from null,
    // so a failure has to stop the test here.
    ASSERT_TRUE(first->MakeCurrent());
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_NE(version.find("Compatibility"), std::string::npos) << version;
    GLint stencil = 0;
    // GL_STENCIL_BITS describes the bound framebuffer. Binding the window's own first makes the
    // answer, the clear and the read below concern the pane's surface.
    plat::BindWindowFramebuffer();
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GE(stencil, 8);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[0], 0);
}

// Two views share one model and one pane size, one drawn headless and one through Qt, and their
// colours must agree byte for byte. The headless pixels are read before the Qt pane is created.
TEST_F(QtPaneTest, PresentsWhatTheViewDrewLikeTheHeadlessPane)
{
    LumakModel model(nullptr);
    model.Init(100, 50, 3);
    model.scene = LumakScene(0, 0, 100, 50);
    model.viewMode = 1;
    model.zoomStop = 8;

    // Headless reference.
    KV2PreviewViewMac headlessPane(NewHeadlessPane(240, 120));
    LumakPreviewView reference;
    reference.SetModel(&model);
    LumakScene scene = model.scene;
    ASSERT_EQ(reference.Init(&headlessPane, scene), 0);
    ASSERT_EQ(reference.RefreshFromModel(), 0);
    reference.OnDraw();
    const PanePixels expected = ReadPane(static_cast<ui::HeadlessGLPane&>(*headlessPane.Pane()));

    KV2PreviewViewMac pane(NewPane(240, 120));
    LumakPreviewView view;
    view.SetModel(&model);
    ASSERT_EQ(view.Init(&pane, scene), 0);
    ASSERT_EQ(view.RefreshFromModel(), 0);
    PanePixels drawn{240, 120, std::vector<unsigned char>(240 * 120 * 4)};
    Recorder controller;
    int draws = 0;
    // The pixels are fetched inside the draw message, straight after OnDraw, while the pane's
    // context is current and the frame is still in its buffer. The framebuffer is bound again so
    // that the read does not depend on what OnDraw left bound. The size read is fixed at 240 x
    // 120, so draws after the later resize still fit the buffer.
    controller.onMessage = [&](int message) {
        if (message != 10003)
            return;
        ++draws;
        view.OnDraw();
        plat::BindWindowFramebuffer();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 240, 120, GL_RGBA, GL_UNSIGNED_BYTE, drawn.bytes.data());
    };
    pane.SetEventHandler(&controller);
    auto window = HoldPane(*pane.Pane());
    window->show();
    for (int i = 0; i < 3; ++i)
        view.PostRedrawMessage(); // coalesce into one draw
    WaitFor([&] { return draws > 0; });
    // Showing the window may cause a draw of its own, so the count is checked from below and not
    // for equality.
    ASSERT_GE(draws, 1);
    // Colour only: the window's surface may keep no alpha.
    int differing = 0;
    // Counts differing bytes, not pixels: one pixel wrong in red, green and blue adds three.
    for (size_t i = 0; i < drawn.bytes.size(); ++i)
        differing += i % 4 != 3 && drawn.bytes[i] != expected.bytes[i];
    EXPECT_EQ(differing, 0) << pane.Pane()->Width() << " x " << pane.Pane()->Height();
    drawn.Save("qt_preview_pane");

    // The frame in the window, top-left origin.
    const VRect frame = view.GetFrame();
    // 30 and 20 are the margins set by HoldPane, so the frame is measured from the window's corner
    // and not from the screen's.
    EXPECT_EQ(frame.left, 30);
    EXPECT_EQ(frame.top, 20);
    EXPECT_EQ(frame.right - frame.left, 240);

    // Showing the window may already have reported a size. With the log emptied, a 10002 found
    // below must come from this resize.
    controller.log.clear();
    window->resize(300, 200);
    WaitFor([&] {
        const auto numbers = controller.Numbers();
        return std::find(numbers.begin(), numbers.end(), 10002) != numbers.end();
    });
    const auto numbers = controller.Numbers();
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), 10002), numbers.end());
    // The controller is declared after the pane and so destroyed before it; detaching leaves the
    // pane no pointer to a dead handler.
    pane.SetEventHandler(nullptr);
}

TEST_F(QtPaneTest, TranslatesRealEvents)
{
    ActiveScope active;
    KV2PreviewViewMac pane(NewPane(120, 80));
    Recorder recorder(0);
    pane.SetEventHandler(&recorder);
    auto window = HoldPane(*pane.Pane());
    window->show();
    // Qt events go to the pane's native window, where the system would deliver them, so the
    // conversion to neutral records is part of the test.
    QWindow* surface = pane.Pane()->SurfaceWindow();
    ASSERT_NE(surface, nullptr);
    pane.enableMouseMovedEvents(true);

    // Time stamps are given by hand so that click counting follows the numbers in the test and not
    // the speed of the machine. On release the button is no longer among those held, as Qt reports
    // the state after the event. sendEvent delivers at once, so the event can live on the stack.
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, ulong time) {
        QMouseEvent e(type, at, surface->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        e.setTimestamp(time);
        QCoreApplication::sendEvent(surface, &e);
    };
    auto key = [&](QEvent::Type type, int k, const QString& text, bool repeat) {
        QKeyEvent e(type, k, Qt::NoModifier, text, repeat);
        QCoreApplication::sendEvent(surface, &e);
    };
    struct Case {
        const char* name;
        std::function<void()> feed;
        std::vector<int> messages;
        double lastExtra = 0;
    } cases[] = {
        {"right button", [&] { mouse(QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, 1000);
                               mouse(QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton, 1010); }, {}},
        {"click", [&] { mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, 2000);
                        mouse(QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, 2010); }, {10004, 10006}},
        {"second click", [&] { mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, 2100);
                               // Qt reports a second click as a press followed by a double click.
                               // Both carry the time 2100, and together they may give just one
                               // 10004.
                               mouse(QEvent::MouseButtonDblClick, {10, 10}, Qt::LeftButton, 2100);
                               mouse(QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, 2110); }, {10004, 10006}},
        {"drag", [&] { mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, 9000);
                       mouse(QEvent::MouseMove, {20, 15}, Qt::LeftButton, 9010);
                       mouse(QEvent::MouseButtonRelease, {20, 15}, Qt::LeftButton, 9020); }, {10004, 10005, 10006}},
        {"grab lost", [&] { mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, 12000);
                            // Qt sends this event when a modal window blocks the surface. The
                            // release would then go elsewhere, so the pane has to close the press
                            // with 10006 by itself.
                            QEvent blocked(QEvent::WindowBlocked);
                            QCoreApplication::sendEvent(surface, &blocked); }, {10004, 10006}},
        {"move inside", [&] { mouse(QEvent::MouseMove, {30, 30}, Qt::NoButton, 13000); }, {10009}},
        {"keys", [&] { key(QEvent::KeyPress, Qt::Key_A, "a", false); key(QEvent::KeyPress, Qt::Key_A, "a", true);
                       // Auto-repeat produces releases as well as presses. The repeated press is
                       // passed on as another 10010, the repeated release is dropped, and the real
                       // release gives the one 10011.
                       key(QEvent::KeyRelease, Qt::Key_A, "a", true); key(QEvent::KeyRelease, Qt::Key_A, "a", false); },
         {10010, 10010, 10011}},
        {"dead key", [&] { key(QEvent::KeyPress, Qt::Key_Dead_Acute, "", false); }, {}},
    };
    // Times rise from case to case with gaps of seconds, except for the second click, 100 ms after
    // the first, so unrelated presses do not add up to a multiple click.
    for (const Case& c : cases) {
        recorder.log.clear();
        c.feed();
        EXPECT_EQ(recorder.Numbers(), c.messages) << c.name;
    }

    recorder.log.clear();
    mouse(QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, 20000);
    mouse(QEvent::MouseButtonRelease, {40, 40}, Qt::LeftButton, 20010);
    mouse(QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, 20100);
    mouse(QEvent::MouseButtonDblClick, {40, 40}, Qt::LeftButton, 20100);
    mouse(QEvent::MouseButtonRelease, {40, 40}, Qt::LeftButton, 20110);
    ASSERT_EQ(recorder.Numbers(), (std::vector<int>{10004, 10006, 10004, 10006}));
    EXPECT_EQ(recorder.log[0].extra, 1.0);
    // Entry 2 is the second press, 100 ms after the first at the same place, so its click count is
    // 2.
    EXPECT_EQ(recorder.log[2].extra, 2.0);

    recorder.log.clear();
    QWheelEvent wheel({10, 10}, surface->mapToGlobal(QPointF(10, 10)), {}, {-120, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(surface, &wheel);
    // The same event is sent twice and the second must vanish. The state is restored before the
    // assertion, which may leave the test early.
    sActive = false;
    QCoreApplication::sendEvent(surface, &wheel);
    sActive = true;
    ASSERT_EQ(recorder.Numbers(), (std::vector<int>{10013}));
    EXPECT_EQ(recorder.log[0].point, (VPoint{1, -1}));

    recorder.log.clear();
    // The window is given as parent and deletes the device with itself.
    const QPointingDevice* stylus = new QPointingDevice("stylus", 77, QInputDevice::DeviceType::Stylus,
                                                        QPointingDevice::PointerType::Pen,
                                                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
                                                        1, 3, QString(), QPointingDeviceUniqueId(), window.get());
    QTabletEvent press(QEvent::TabletPress, stylus, {15, 16}, surface->mapToGlobal(QPointF(15, 16)), 0.6, 0, 0, 0, 0, 0,
                       Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::sendEvent(surface, &press);
    QTabletEvent release(QEvent::TabletRelease, stylus, {15, 16}, surface->mapToGlobal(QPointF(15, 16)), 0, 0, 0, 0, 0,
                         0, Qt::NoModifier, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::sendEvent(surface, &release);
    ASSERT_EQ(recorder.Numbers(), (std::vector<int>{10004, 10006}));
    EXPECT_TRUE(recorder.log[0].mouse.tablet);
    // Qt holds the pressure as a double and the record as a float, so a small tolerance is
    // allowed.
    EXPECT_NEAR(recorder.log[0].mouse.pressure, 0.6f, 1e-5);
    EXPECT_EQ(recorder.log[0].mouse.h, 15);
    pane.SetEventHandler(nullptr);
}

TEST_F(QtPaneTest, UnhandledKeysAndKeyEquivalentsReachTheWindow)
{
    KV2PreviewViewMac pane(NewPane(60, 40));
    Recorder declines(0);
    pane.SetEventHandler(&declines);
    // Counts the presses that get past the pane to the window holding it.
    struct KeyCatcher : QWidget {
        int keys = 0;
        void keyPressEvent(QKeyEvent*) override { ++keys; }
    };
    KeyCatcher window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(pane.Pane()->Widget());
    window.show();
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z");
    QCoreApplication::sendEvent(pane.Pane()->SurfaceWindow(), &e);
    EXPECT_EQ(window.keys, 1);
    Recorder takes(1);
    pane.SetEventHandler(&takes);
    QCoreApplication::sendEvent(pane.Pane()->SurfaceWindow(), &e);
    EXPECT_EQ(window.keys, 1);
    // The window keeps the keyboard; the pane's container, its focus widget, hands the keys over.
    QCoreApplication::sendEvent(pane.Pane()->Widget(), &e);
    EXPECT_EQ(window.keys, 1);
    // Two entries for two deliveries: a key reaches the handler once, whether it comes in through
    // the surface or through the container.
    EXPECT_EQ(takes.Numbers(), (std::vector<int>{10010, 10010}));
    // A digit with a modifier is a menu's key, not the digit the view would take.
    takes.log.clear();
    for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        QKeyEvent equivalent(QEvent::KeyPress, Qt::Key_0, modifier, "0");
        QCoreApplication::sendEvent(pane.Pane()->SurfaceWindow(), &equivalent);
    }
    // One press was declined earlier and the three with modifiers went past the view, 1 + 3 = 4,
    // even though this handler would have taken them.
    EXPECT_EQ(window.keys, 4);
    const std::vector<int> numbers = takes.Numbers();
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 10010), 0) << "the view was sent a key equivalent";
    // This handler is destroyed before the window and the pane, so it has to be detached first.
    pane.SetEventHandler(nullptr);
}

// Here the pane object survives and its widget does not, the reverse of the headless lifetime
// test. The view must lose its pane, making the context current must fail, and destroying the pane
// afterwards must cope with a surface already gone.
TEST_F(QtPaneTest, WindowDestroyedBeforeTheViews)
{
    LumakModel model(nullptr);
    model.Init(100, 50, 3);
    model.scene = LumakScene(0, 0, 100, 50);
    model.viewMode = 0;
    auto pane = std::make_unique<KV2PreviewViewMac>(NewPane(100, 60));
    LumakPreviewView view;
    view.SetModel(&model);
    LumakScene scene = model.scene;
    ASSERT_EQ(view.Init(pane.get(), scene), 0);
    auto window = HoldPane(*pane->Pane());
    window->show();
    // Lets the pending show events run, so that the window is taken down after real use.
    QApplication::processEvents();
    window.reset(); // takes the pane's surface along
    EXPECT_EQ(view.GetView(), nullptr);
    view.OnDraw();
    view.Dispose();
    EXPECT_FALSE(pane->MakeCurrent());
    pane.reset();
}

} // namespace
} // namespace kvtest
