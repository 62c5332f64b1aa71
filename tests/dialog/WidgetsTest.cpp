// The widgets framework's services: painters, collapsible panes and their animation, the
// gradient, and a window holding them with both lists, headless and on the X server.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <Qt>

#include "DialogTestSupport.h"
#include "dialog/KVAutoSizeHierListViewWrapper.h"
#include "dialog/KVFocusBugListDataSource.h"
#include "dialog/LumakAutoSizeListViewWrapper.h"
#include "engine/KVMainDialogModel.h"
#include "platform/RasterImage.h"
#include "ui/Builders.h"
#include "ui/CollapsibleViews.h"
#include "ui/Gradient.h"
#include "ui/Modal.h"
#include "ui/Notifications.h"
#include "ui/Painters.h"

namespace {

// The recording canvas writes colours in hexadecimal, so these appear in the expected operations
// as #c81e1e (200, 30, 30), #5a5a5a (90, 90, 90) and #ffffff.
const ui::Colour kRed{200, 30, 30};
const ui::Colour kGrey{90, 90, 90};
const ui::Colour kWhite{255, 255, 255};

// Makes "TestPane" available by name to appendCollapsibleViewFromNibNamed, so a test must call it
// before appending panes. Answering true tells the loader that the build succeeded.
void RegisterPane()
{
    ui::RegisterBuilder("TestPane", [](ui::Window& window) {
        window.Add(ui::ControlKind::Label, "title", "Vignette");
        window.Add(ui::ControlKind::Slider, "amount");
        return true;
    });
}

TEST(Painters, DrawInTheOrderAdded)
{
    ui::Control view(ui::ControlKind::View, "view");
    view.addPainter(LMWFillRectPainter::painterWithColor(kWhite));
    view.addPainter(LMWFrameRectPainter::painterWithColor(kGrey));
    view.addPainter(LMWTopLinePainter::painterWithColor(kRed));
    view.addPainter(LMWLinePainter::painterWithColor(kRed, {1, 2}, {3, 4}));
    view.addPainter(LMWToolbarPainter::painterWithFillColor(kGrey, kRed));
    ui::RecordingCanvas canvas;
    view.Paint(canvas, {0, 0, 10, 5});
    // Five painters leave six operations, because the toolbar painter both fills and draws a line
    // along the bottom. Line ends are inclusive: in bounds 10 wide and 5 high the top line runs
    // from x 0 to 9, and the bottom line lies at y 4.
    EXPECT_EQ(canvas.operations,
              (std::vector<std::string>{"fill 0 0 10 5 #ffffff", "frame 0 0 10 5 #5a5a5a", "line 0 0 9 0 #c81e1e",
                                        "line 1 2 3 4 #c81e1e", "fill 0 0 10 5 #5a5a5a", "line 0 4 9 4 #c81e1e"}));
    view.removeAllPainters();
    // A second canvas is needed because the first still holds the operations recorded above.
    ui::RecordingCanvas empty;
    view.Paint(empty, {0, 0, 10, 5});
    EXPECT_TRUE(empty.operations.empty());
}

// Builds a raster one row high with 8 bits a sample. The samples are interleaved pixel by pixel,
// so the vector must hold width * channels values; with four channels the last of each pixel is
// its alpha.
plat::RasterImage RGBRaster(uint32_t width, int channels, std::vector<uint8_t> samples)
{
    plat::RasterImage raster;
    raster.width = width;
    raster.height = 1;
    raster.depth = 8;
    raster.colourMode = plat::kColourModeRGB;
    raster.channels = channels;
    raster.samples = std::move(samples);
    return raster;
}

// A Qt painter handed over as a display context's graphics context, over a black image.
TEST(Painters, AGraphicsContextBlendsRastersAndKeepsThePaintersState)
{
    QImage image(4, 1, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // Two pixels: opaque red, then blue with alpha 128. Over black the blue blends to 255 * 128 /
    // 255 = 128, which is the value expected at x 2.
    const plat::RasterImage raster = RGBRaster(2, 4, {255, 0, 0, 255, 0, 0, 255, 128});
    // The target starts at x 1 and is two pixels wide, so pixels 0 and 3 of the image must stay
    // black.
    ui::DrawOnGraphicsContext(&painter, [&](ui::Canvas& canvas) { canvas.DrawImage({1, 0, 2, 1}, raster); });
    // Asked while the painter is still active, since the point is that drawing the image leaves
    // the caller's render hints as they were.
    EXPECT_FALSE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
    painter.end();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 128));
    EXPECT_EQ(image.pixel(3, 0), qRgb(0, 0, 0));

    // With a null context the drawing function is not called at all, so callers need no check of
    // their own.
    bool drawn = false;
    ui::DrawOnGraphicsContext(nullptr, [&](ui::Canvas&) { drawn = true; });
    EXPECT_FALSE(drawn);
}

// A view shows its image, fitted and centred, and the next image set as soon as it is set.
TEST(ImageView, ShowsItsImageAndTheNextOneSet)
{
    ui::RegisterBuilder("TestImageView", [](ui::Window& window) {
        window.Add(ui::ControlKind::View, "picture");
        return true;
    });
    auto window = ui::LoadNib("TestImageView");
    ASSERT_NE(window, nullptr);
    ui::Control& picture = *window->Outlet("picture");
    QWidget* widget = picture.Widget();
    if (!widget)
        GTEST_SKIP() << "no widgets without a display";
    // Each call renders the widget afresh, so a view that kept painting its former image would be
    // caught by the second expectation. The middle pixel is enough, since a fitted image is
    // centred and covers it whatever the shape of the view.
    const auto middle = [widget] {
        const QImage shown = widget->grab().toImage();
        return shown.pixel(shown.width() / 2, shown.height() / 2);
    };
    picture.SetImage(RGBRaster(1, 3, {200, 30, 30}));
    EXPECT_EQ(middle(), qRgb(200, 30, 30));
    picture.SetImage(RGBRaster(1, 3, {30, 30, 200}));
    EXPECT_EQ(middle(), qRgb(30, 30, 200));
}

TEST(ImageView, APictureFitsItsWellInItsOwnShapeCentred)
{
    struct Row {
        ui::RectF well;
        double width;
        double height;
        ui::RectF fitted;
    };
    // The smaller of the two scales wins and the rest is split evenly. 256 x 144 in a well of 128
    // x 128 scales by 0.5 to 128 x 72, placed at y (128 - 72) / 2 = 28. 200 x 200 in 300 x 120
    // scales by 0.6 to 120 x 120, placed at x 10 + (300 - 120) / 2 = 100. A picture with a zero
    // side has no shape to keep and gets the whole well.
    for (const Row& row : {Row{{0, 0, 128, 128}, 256, 144, {0, 28, 128, 72}},
                           Row{{10, 20, 300, 120}, 200, 200, {100, 20, 120, 120}},
                           Row{{0, 0, 40, 40}, 0, 10, {0, 0, 40, 40}}})
        EXPECT_EQ(ui::FittedRect(row.well, row.width, row.height), row.fitted) << row.width << " x " << row.height;
}

TEST(CollapsiblePanes, ATogglePassesThroughFramesToItsEndFrame)
{
    RegisterPane();
    ui::TestClock clock;
    // While the scope lives, the animation takes its time from the test clock, so the test does
    // not depend on how fast the machine is.
    ui::ScopedClock scope(clock);
    LMWCollapsiblePanesView panes;
    ASSERT_NE(panes.appendCollapsibleViewFromNibNamed("TestPane", nullptr), nullptr);
    ASSERT_NE(panes.appendCollapsibleViewFromNibNamed("TestPane", nullptr), nullptr);
    // An unknown name answers null and adds nothing: the count below stays at 2.
    EXPECT_EQ(panes.appendCollapsibleViewFromNibNamed("NoSuchPane", nullptr), nullptr);
    EXPECT_EQ(panes.numberOfPanes(), 2);
    LMWCollapsibleView* pane = panes.collapsibleViewAtIndex(1);
    // Panes are stacked from the top, and the first one is 120 high, so the second begins at 120.
    EXPECT_EQ(pane->frame().y, 120.0);
    const double before = clock.Seconds();
    // The toggle returns only when its animation is over, which is why the end frame can be
    // checked on the next lines without waiting.
    panes.togglePaneAtIndex(1);
    EXPECT_FALSE(pane->isExpanded());
    EXPECT_EQ(pane->frame(), (ui::RectF{0, 120, 240, LMWCollapsibleView::kCollapsedHeight}));
    // The test never advances the clock itself, so the time that passed here was spent by the
    // animation.
    EXPECT_GT(clock.Seconds() - before, 0.2) << "the animation took its time";
    // Toggling the pane directly, not through its container, must bring back the full height just
    // as well.
    pane->toggleExpanded();
    EXPECT_TRUE(pane->isExpanded());
    EXPECT_EQ(pane->frame().height, 120.0);
    EXPECT_EQ(panes.collapsibleViewAtIndex(2), nullptr);
}

// A delegate that answers NO and animates the pane itself.
class AnimatingDelegate : public LMWCollapsibleViewDelegate {
public:
    // Answering false tells the pane to leave its frame alone. The end frame it would have moved
    // to is kept, so that the test can run its own animation to the same place.
    bool collapsibleView(LMWCollapsibleView& view, const ui::RectF& frame, bool expanding) override
    {
        asked.push_back(expanding);
        frameWhenAsked = view.frame();
        endFrame = frame;
        return false;
    }
    std::vector<bool> asked;
    ui::RectF frameWhenAsked;
    ui::RectF endFrame;
};

TEST(CollapsiblePanes, ADelegateAnsweringNoGetsNoBuiltInAnimation)
{
    RegisterPane();
    ui::TestClock clock;
    ui::ScopedClock scope(clock);
    LMWCollapsiblePanesView panes;
    LMWCollapsibleView* pane = panes.appendCollapsibleViewFromNibNamed("TestPane", nullptr);
    AnimatingDelegate delegate;
    pane->setDelegate(&delegate);
    pane->toggleExpanded();
    // A pane starts expanded, so the first toggle asks about collapsing, and it asks exactly once.
    EXPECT_EQ(delegate.asked, std::vector<bool>{false});
    EXPECT_EQ(pane->frame().height, 120.0) << "nothing moved by itself";
    // The animation takes pairs of a view and its end frame. Starting it with the frame the
    // delegate was given finishes the collapse that the pane left undone.
    LMWCollapsibleViewsAnimation animation({{pane, delegate.endFrame}});
    animation.setDuration(0.1);
    animation.startAnimation();
    EXPECT_EQ(pane->frame().height, LMWCollapsibleView::kCollapsedHeight);
    // Two frames or more mean that the pane passed through a frame on its way instead of jumping
    // to the end.
    EXPECT_GE(animation.framesShown(), 2);
}

TEST(Gradient, AngleSetsWhereTheBeginningColourIs)
{
    const auto gradient = LMWCTGradient::gradientWithBeginningColor(kWhite, kGrey);
    const ui::RectF rect{0, 0, 40, 20};
    // Colours are taken at the middle of a row. At -90 degrees the beginning colour is at the top:
    // row 0 lies at 0.5 / 20 = 0.025 of the way, giving 255 - 165 * 0.025 = 250.9, so 251. Row 19
    // lies at 0.975 and gives 94. At 90 degrees the order is reversed.
    EXPECT_EQ(gradient.ColourAt(rect, -90, 5, 0), (ui::Colour{251, 251, 251})) << "top row near the beginning";
    EXPECT_EQ(gradient.ColourAt(rect, -90, 5, 19), (ui::Colour{94, 94, 94}));
    EXPECT_EQ(gradient.ColourAt(rect, 90, 5, 19), (ui::Colour{251, 251, 251}));
    // At 0 degrees the gradient runs from the left across the width of 40, so column 0 lies at 0.5
    // / 40 = 0.0125 and gives 252.9, so 253.
    EXPECT_EQ(gradient.ColourAt(rect, 0, 0, 5).red, 253);
    ui::RecordingCanvas canvas;
    gradient.fillRect(canvas, rect, -90);
    // At -90 degrees the colour changes only from row to row, so the fill is one rectangle for
    // each of the 20 rows. Their colours match ColourAt: 251 is fb and 94 is 5e.
    ASSERT_EQ(canvas.operations.size(), 20u);
    EXPECT_EQ(canvas.operations.front(), "fill 0 0 40 1 #fbfbfb");
    EXPECT_EQ(canvas.operations.back(), "fill 0 19 40 1 #5e5e5e");
}

// Fills a view with a gradient from its top row down.
class GradientPainter : public ui::Painter {
public:
    explicit GradientPainter(LMWCTGradient gradient) : gradient_(gradient) {}
    // Uses the angle of -90 that puts the beginning colour in the top row, and fills whatever
    // bounds the view passes, so the gradient stretches with the view.
    void Paint(ui::Canvas& canvas, const ui::RectF& bounds) const override { gradient_.fillRect(canvas, bounds, -90); }

private:
    LMWCTGradient gradient_;
};

// A window as a dialog would build it: a toolbar view with painters, two panes, and both lists.
TEST(SampleDialog, PaintersPanesAndBothListsOnScreen)
{
    RegisterPane();
    ui::RegisterBuilder("TestSampleDialog", [](ui::Window& window) {
        window.SetTitle("Sample dialog");
        window.Add(ui::ControlKind::View, "toolbar");
        window.NewRow();
        window.Add(ui::ControlKind::View, "panes");
        window.Add(ui::ControlKind::List, "focusBugs");
        window.Add(ui::ControlKind::List, "presets");
        window.NewRow();
        window.Add(ui::ControlKind::Button, "done", "Done");
        return true;
    });
    auto window = ui::LoadNib("TestSampleDialog");
    ASSERT_NE(window, nullptr);
    ui::Control* toolbar = window->Outlet("toolbar");
    // Painters draw in the order they were added, so the fill of the toolbar has to come before
    // the yellow line or it would cover it.
    toolbar->addPainter(LMWToolbarPainter::painterWithFillColor({70, 70, 75}, {20, 20, 20}));
    toolbar->addPainter(LMWLinePainter::painterWithColor({240, 200, 40}, {10, 12}, {150, 12}));
    const auto gradient = LMWCTGradient::gradientWithBeginningColor({250, 250, 250}, {150, 150, 160});
    window->Outlet("panes")->addPainter(std::make_shared<GradientPainter>(gradient));

    // Given a control, the panes are laid out in that view of the window, where the gradient
    // painter already supplies the background.
    LMWCollapsiblePanesView panes(window->Outlet("panes"));
    panes.appendCollapsibleViewFromNibNamed("TestPane", nullptr);
    panes.appendCollapsibleViewFromNibNamed("TestPane", nullptr);

    KVMainDialogModel model(nullptr);
    // The count says how many names the list shows, so it has to agree with the entries filled
    // below.
    model.focusBugCount = 2;
    model.ApertureName[0] = "FocusBug 1";
    model.ApertureName[1] = "FocusBug 2";
    LumakAutoSizeListViewWrapper bugs;
    bugs.Init(window->Outlet("focusBugs"));
    // The source is handed a pointer to the model, which is declared before the wrapper and
    // therefore outlives it. A row can be selected only after ReloadData() has filled the list
    // from the source.
    bugs.SetDataSource(std::make_unique<KVFocusBugListDataSource>(&model));
    bugs.ReloadData();
    bugs.SelectedItem(0);

    // The source reads an array of categories, each a dictionary with a "name" and an array of
    // "children" that are plain strings.
    plat::Plist tree = plat::Plist::array();
    for (const char* name : {"Portrait", "Landscape"}) {
        plat::Plist category = plat::Plist::dictionary();
        category.set("name", plat::Plist::string(name));
        plat::Plist children = plat::Plist::array();
        children.append(plat::Plist::string("Soft"));
        children.append(plat::Plist::string("Dreamy"));
        category.set("children", children);
        tree.append(category);
    }
    KVAutoSizeHierListViewWrapper presets;
    presets.Init(window->Outlet("presets"));
    presets.SetDataSource(std::make_unique<PresetsDataSource>(tree));
    presets.ReloadData();
    // Opening the first category must come before the selection. The rows are then Portrait, Soft,
    // Dreamy, Landscape, so row 1 is Soft; with the categories closed it would have been
    // Landscape.
    presets.ExpandItemAtIndex(0);
    presets.SelectedItem(1);

    kvtest::ScriptedSession session;
    int doubleClicks = 0;
    window->Outlet("presets")->SetDoubleAction([&](ui::Control&) { ++doubleClicks; });
    window->Outlet("done")->SetAction([](ui::Control&) { ui::stopModal(1); });
    // Row 2 is Dreamy, so the double click also moves the selection away from Soft. That is why
    // row 1 is expected to be grey after the session.
    session.script->DoubleClick("presets", 2).Inspect([](ui::Window& shown) {
        EXPECT_TRUE(kvtest::ShownOnScreen(shown, "sample-dialog"));
    }).Click("done");
    EXPECT_EQ(ui::runModal(*window), 1);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(window->Outlet("presets")->ItemTitle(1), "Soft");
    EXPECT_EQ(window->Outlet("presets")->ItemLook(1).level, 1);
    EXPECT_EQ(window->Outlet("presets")->ItemLook(1).colour, ui::RowLook::Colour::Grey) << "restyled for the new selection";
}

// The lightest and darkest grey within the rectangle of the picture.
std::pair<int, int> GreyRange(const QImage& picture, const QRect& rect)
{
    // Each starts at the opposite extreme, so the first pixel sets both. An empty rectangle gives
    // {0, 255}. QRect's bottom() and right() are the last row and column inside it, hence the
    // inclusive loops.
    int lightest = 0;
    int darkest = 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            lightest = std::max(lightest, qGray(picture.pixel(x, y)));
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
        }
    }
    return {lightest, darkest};
}

// Rows 0 (unselected) and 2 (selected) of the list as the screen shows them: light text with a
// dark shadow on the well, and black text on the highlight.
void ExpectLightRowsOnTheWell(const QImage& picture, ui::Window& window, ui::Control& list)
{
    // A fatal assertion in a helper leaves only the helper; the script that called it goes on.
    ASSERT_FALSE(picture.isNull());
    auto* widget = qobject_cast<QListWidget*>(list.Widget());
    ASSERT_NE(widget, nullptr);
    // Item rectangles are relative to the list's viewport and the picture to the whole window, so
    // everything is moved by the viewport's origin before pixels are read.
    const QPoint origin = widget->viewport()->mapTo(window.Widget(), QPoint(0, 0));
    const QRect unselected = widget->visualItemRect(widget->item(0)).translated(origin);
    const QRect selected = widget->visualItemRect(widget->item(2)).translated(origin);
    // Near the bottom left corner of the viewport, below the last row, where only the background
    // painter has drawn.
    const QPoint well = origin + QPoint(4, widget->viewport()->height() - 4);
    EXPECT_EQ(picture.pixel(well), qRgb(78, 78, 78));
    const auto [light, shadow] = GreyRange(picture, unselected);
    EXPECT_NEAR(light, 175, 3) << "the text of an unselected row";
    EXPECT_LT(shadow, 50) << "its black shadow";
    // Two pixels in from the right edge at half height, clear of the title, so that the plain
    // highlight colour is read.
    EXPECT_EQ(picture.pixel(selected.right() - 2, selected.center().y()), qRgb(142, 142, 142));
    EXPECT_LT(GreyRange(picture, selected).second, 30) << "the black text of the selected row";
}

// A tree list as the preset lists make it: categories open and close by their triangles and by
// keys, through the source's answers, and its rows read light on the dark list.
class OutlineList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::RegisterBuilder("TestOutlineList", [](ui::Window& window) {
            window.SetTitle("Presets");
            window.Add(ui::ControlKind::List, "presets").SetFixedSize(240, 200);
            window.NewRow();
            window.Add(ui::ControlKind::Button, "done", "Done");
            return true;
        });
        window = ui::LoadNib("TestOutlineList");
        ASSERT_NE(window, nullptr);
        list = window->Outlet("presets");
        // The same grey of 78 that ExpectLightRowsOnTheWell looks for in the empty part of the
        // list.
        list->addPainter(LMWFillRectPainter::painterWithColor(kWell));
        plat::Plist tree = plat::Plist::array();
        for (const auto& [name, presets] : std::vector<std::pair<const char*, std::vector<const char*>>>{
                 {"Lens Blur", {"Iris Blades", "Soft Disc"}}, {"Motion", {"Pan"}}}) {
            plat::Plist category = plat::Plist::dictionary();
            category.set("name", plat::Plist::string(name));
            plat::Plist children = plat::Plist::array();
            for (const char* preset : presets)
                children.append(plat::Plist::string(preset));
            category.set("children", children);
            tree.append(category);
        }
        // A category without children does not open.
        plat::Plist bare = plat::Plist::dictionary();
        bare.set("name", plat::Plist::string("Bare"));
        tree.append(bare);
        wrapper.Init(list);
        wrapper.SetDataSource(std::make_unique<PresetsDataSource>(tree));
        wrapper.ReloadData();
        // Observing starts after the list has been filled, so that notifications holds only what
        // the gestures of a test cause.
        for (const char* name : {kOutlineViewItemDidExpandNotification, kOutlineViewItemDidCollapseNotification,
                                 kLMNotificationMouseRectsCleared})
            tokens.push_back(ui::AddObserver(name, [this](const std::string& posted, const void* object) {
                // Notifications are posted by name for any object, so those of other lists are
                // left out.
                if (object == list)
                    notifications.push_back(posted);
            }));
        window->Outlet("done")->SetAction([](ui::Control&) { ui::stopModal(1); });
    }
    void TearDown() override
    {
        // The observers capture the fixture, so they must go before it does; a later notification
        // would otherwise reach a destroyed object.
        for (int token : tokens)
            ui::RemoveObserver(token);
    }

    // Writes the visible rows as one string, with "|" between rows and one space for each level.
    // An open Lens Blur followed by Motion reads "Lens Blur| Iris Blades| Soft Disc|Motion".
    std::string Rows() const
    {
        std::string rows;
        for (int row = 0; row < list->ItemCount(); ++row)
            rows += (rows.empty() ? "" : "|") + std::string(list->ItemLook(row).level, ' ') + list->ItemTitle(row);
        return rows;
    }
    // Checks the rows and the selected row's title where the script is.
    std::function<void(ui::Window&)> Expect(std::string rows, std::string selected)
    {
        // The check runs when the script reaches it, not when the script is built, so the strings
        // are captured by copy. The selection is compared by title because a row's index shifts
        // when a category above it opens or closes.
        return [this, rows, selected](ui::Window&) {
            EXPECT_EQ(Rows(), rows);
            EXPECT_EQ(list->ItemTitle(list->SelectedIndex()), selected);
        };
    }

    static constexpr ui::Colour kWell{78, 78, 78};
    std::unique_ptr<ui::Window> window;
    ui::Control* list = nullptr;
    KVAutoSizeHierListViewWrapper wrapper;
    std::vector<int> tokens;
    std::vector<std::string> notifications;
};

TEST_F(OutlineList, TrianglesAndKeysOpenAndCloseCategoriesKeepingTheSelectedItem)
{
    kvtest::ScriptedSession session;
    int doubleClicks = 0;
    list->SetDoubleAction([&](ui::Control&) { ++doubleClicks; });
    // Motion is row 1 while all is closed and row 3 once Lens Blur is open, still selected. Right
    // opens it, Left closes it and Plus opens it again, which makes Pan row 4 for the double
    // click. Closing Motion leaves the selected Soft Disc alone, but closing Lens Blur hides Soft
    // Disc, so the selection moves up to the category. Minus on the closed Lens Blur changes
    // nothing, and Bare stays closed for both the key and the triangle.
    session.script->Choose("presets", 1)
        .Disclose("presets", 0)
        .Inspect(Expect("Lens Blur| Iris Blades| Soft Disc|Motion|Bare", "Motion"))
        .Inspect([this](ui::Window&) {
            EXPECT_TRUE(list->ItemLook(0).expanded);
            // Only one category has been opened so far, so the list holds one pair: the mouse
            // rectangles are cleared first and the expansion is reported after that.
            EXPECT_EQ(notifications, (std::vector<std::string>{kLMNotificationMouseRectsCleared,
                                                                kOutlineViewItemDidExpandNotification}));
        })
        .Key("presets", Qt::Key_Right)
        .Inspect(Expect("Lens Blur| Iris Blades| Soft Disc|Motion| Pan|Bare", "Motion"))
        .Key("presets", Qt::Key_Left)
        .Inspect(Expect("Lens Blur| Iris Blades| Soft Disc|Motion|Bare", "Motion"))
        .Key("presets", Qt::Key_Plus)
        .DoubleClick("presets", 4)
        .Choose("presets", 2)
        .Disclose("presets", 3)
        .Inspect(Expect("Lens Blur| Iris Blades| Soft Disc|Motion|Bare", "Soft Disc"))
        .Inspect([this](ui::Window& shown) {
            // Taken while row 0 is unselected and row 2, Soft Disc, is selected, the two rows
            // ExpectLightRowsOnTheWell measures.
            const QImage picture = kvtest::ScreenPicture(shown, "outline-list");
            if (kvtest::ExpectsQt())
                ExpectLightRowsOnTheWell(picture, shown, *list);
        })
        .Disclose("presets", 0)
        .Inspect(Expect("Lens Blur|Motion|Bare", "Lens Blur"))
        .Key("presets", Qt::Key_Minus)
        .Choose("presets", 2)
        .Key("presets", Qt::Key_Right)
        .Disclose("presets", 2)
        .Inspect(Expect("Lens Blur|Motion|Bare", "Bare"))
        .Click("done");
    EXPECT_EQ(ui::runModal(*window), 1);
    EXPECT_EQ(doubleClicks, 1) << "a double click on a row keeps its action";
}

} // namespace
