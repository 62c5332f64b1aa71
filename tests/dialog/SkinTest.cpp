// The window skin without a window: the frame's metrics and its pixels on an image, the
// three-slice layout, the image names, the image loader and the image generator.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "KV2NFIFrame.h"
#include "KV2SkinCells.h"
#include "dialog/KV2FrameworkImages.h"
#include "dialog/KV2SkinLooks.h"
#include "dialog/LumakCursor.h"
#include "platform/Bundle.h"
#include "shared/LumakErrors.h"
#include "support/RasterPixels.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

QImage Solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Each end image is inset by half its own width and the middle fills what lies between. For ends
// of 6 and 10 in a width of 100, the left starts at 3, the middle at 3 + 6 = 9, the right at 100 -
// 5 - 10 = 85, and the middle is 85 - 9 = 76 wide. A left width of 0 puts the middle at the very
// edge.
TEST(Skin, ThreeSliceLayout)
{
    struct Row {
        double left, right, leftX, middleX, middleWidth, rightX;
    };
    const Row rows[] = {{8, 8, 4, 12, 76, 88}, {0, 8, 0, 0, 88, 88}, {6, 10, 3, 9, 76, 85}};
    for (const Row& row : rows) {
        const KV2ThreeSlice slice = KV2ThreeSliceLayout(QRectF(0, 10, 100, 25), row.left, 21, row.right);
        EXPECT_DOUBLE_EQ(slice.leftX, row.leftX);
        EXPECT_DOUBLE_EQ(slice.middleX, row.middleX);
        EXPECT_DOUBLE_EQ(slice.middleWidth, row.middleWidth);
        EXPECT_DOUBLE_EQ(slice.rightX, row.rightX);
        // The 21 high image is centred in the 25 high bounds: from 12 to 33, measured downwards
        // from the top at 10.
        EXPECT_DOUBLE_EQ(slice.bottom, 10 + (25 + 21) / 2.0);
    }
}

TEST(Skin, ImageNamesForStateAndValue)
{
    struct Row {
        bool enabled, pressed, on;
        const char* button;
        const char* checkbox;
    };
    // The first row is both disabled and pressed: disabled wins and gives the letter D.
    const Row rows[] = {{false, true, false, "ButtonLeftD.tiff", "CheckboxOffD.tiff"},
                        {true, true, true, "ButtonLeftP.tiff", "CheckboxOnP.tiff"},
                        {true, false, false, "ButtonLeftN.tiff", "CheckboxOffN.tiff"}};
    for (const Row& row : rows) {
        const std::string letter = KV2StateLetter(row.enabled, row.pressed);
        const KV2BezelImages button = KV2BezelImageNames("Button", letter);
        // The left image's name carries ".tiff" while the fill and the right one have no
        // extension, which leaves the choice of file type to the image lookup.
        EXPECT_EQ(button.left, row.button);
        EXPECT_EQ(button.fill, "ButtonFill" + letter);
        EXPECT_EQ(button.right, "ButtonRight" + letter);
        EXPECT_EQ(KV2CheckboxImageName(row.on, letter), row.checkbox);
    }
    EXPECT_EQ(KV2BezelImageNames("PopUp", "N").left, "PopUpLeftN.tiff");
}

TEST(Skin, MetricsTitleColourAndContentConversion)
{
    KV2NFIFrame frame;
    const QRectF window(10, 20, 300, 200);
    // The toolbar makes the title bar taller, 25 + 32 = 57, but the two static conversions know no
    // frame and reckon with 25 in both rounds: the content starts at 20 + 25 = 45 and is 200 - 25
    // = 175 high.
    for (double toolbar : {0.0, 32.0}) {
        frame.setToolbarHeight(toolbar);
        EXPECT_DOUBLE_EQ(frame.titleBarHeight(), 25.0 + toolbar);
        EXPECT_EQ(KV2NFIFrame::contentRectForFrameRect(window), QRectF(10, 45, 300, 175));
        EXPECT_EQ(KV2NFIFrame::frameRectForContentRect(QRectF(10, 45, 300, 175)), window);
    }
    // The tolerance leaves room for an alpha held in 8 bits: 0.5 becomes 128 / 255, about 0.502.
    EXPECT_NEAR(KV2NFIFrame::titleColor(true).alphaF(), 0.9, 0.005);
    EXPECT_NEAR(KV2NFIFrame::titleColor(false).alphaF(), 0.5, 0.005);
    // The mask drops the alpha byte, so this compares the colour alone: black.
    EXPECT_EQ(KV2NFIFrame::titleColor(false).rgb() & 0xFFFFFF, 0u);
    // The resize image's lower-left corner: 3 right of and 2 above the control's.
    const QRectF grip = KV2NFIFrame::resizeImageRect(QRectF(184, 84, 16, 16), QSizeF(11, 11));
    // The control reaches down to y = 84 + 16 = 100, so the corner is at 184 + 3 = 187 and 100 - 2
    // = 98.
    EXPECT_EQ(grip.bottomLeft(), QPointF(187, 98));
    EXPECT_EQ(grip.size(), QSizeF(11, 11));
}

class SkinPixels : public ::testing::Test {
protected:
    // Pictures are found by name in a store shared by the whole process, so it is emptied before
    // and after each test. Four different colours show which corner image landed where.
    void SetUp() override
    {
        KV2SkinLooks::Register();
        kv2_forgetFrameworkImages();
        kv2_registerFrameworkImage("IWWindowCornerTL", kvtest::RasterOf(Solid(6, 6, Qt::red)));
        kv2_registerFrameworkImage("IWWindowCornerTR", kvtest::RasterOf(Solid(6, 6, Qt::green)));
        kv2_registerFrameworkImage("IWWindowCornerBL", kvtest::RasterOf(Solid(6, 6, Qt::blue)));
        kv2_registerFrameworkImage("IWWindowCornerBR", kvtest::RasterOf(Solid(6, 6, Qt::yellow)));
    }
    void TearDown() override { kv2_forgetFrameworkImages(); }

    QImage Draw(const KV2NFIFrame& frame)
    {
        QImage image(200, 100, QImage::Format_ARGB32);
        // Opaque black to begin with: transparent corners in the result must come from the frame's
        // own drawing.
        image.fill(Qt::black);
        QPainter painter(&image);
        frame.draw(painter, QRectF(0, 0, 200, 100), {}, true);
        return image;
    }
    // One channel is enough, as the gradients are grey.
    static int Grey(const QImage& image, int x, int y) { return qRed(image.pixel(x, y)); }
    // The gradient's value at a row of a top-down ramp over `rows` rows (pixel centres).
    static double Ramp(double start, double end, int row, int rows) { return start + (end - start) * (row + 0.5) / rows; }
};

// Gradients are sampled at pixel centres and rounded: a tolerance of 3 levels.
constexpr int kTolerance = 3;

TEST_F(SkinPixels, TitleBarEdgesGradientsAndCorners)
{
    const QImage image = Draw(KV2NFIFrame());
    // Rows 0 and 24 are single lines at the edges of the 25 row title bar, which leaves 23 rows of
    // gradient between. Row 12 of the image is therefore row 11 of the ramp: 179 - 40 * 11.5 / 23
    // = 159.
    EXPECT_EQ(image.pixel(100, 0), qRgb(222, 222, 222));
    EXPECT_EQ(image.pixel(100, 24), qRgb(102, 102, 102));
    // The outer gradient in the two end columns, the inner one between, rows 1 to 23.
    for (int x : {0, 199})
        EXPECT_NEAR(Grey(image, x, 12), Ramp(179, 139, 11, 23), kTolerance) << x;
    EXPECT_NEAR(Grey(image, 100, 1), 197, kTolerance);
    EXPECT_NEAR(Grey(image, 100, 23), 150, kTolerance);
    EXPECT_EQ(image.pixel(100, 60), qRgb(224, 224, 224));
    // Outside the rounded shape nothing is left, not even the corner images.
    for (QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    // Inside the 6 by 6 corner image and already within the rounded shape. Its mirror on the right
    // is 199 - 3 = 196.
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(196, 3), qRgb(0, 255, 0));
    // With no bottom bar the lower corner images sit at the frame's lower corners.
    EXPECT_EQ(image.pixel(3, 96), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(196, 96), qRgb(255, 255, 0));
    // The first column to the right of the corner image, which covers columns 0 to 5: the window's
    // ground shows again.
    EXPECT_EQ(image.pixel(6, 96), qRgb(224, 224, 224));
}

TEST_F(SkinPixels, AToolbarLengthensTheTitleBarFromTheTop)
{
    KV2NFIFrame frame;
    frame.setToolbarHeight(20);
    const QImage image = Draw(frame);
    EXPECT_EQ(image.pixel(100, 0), qRgb(222, 222, 222));
    // The title bar is now 25 + 20 = 45 rows high, so its lower line moves from row 24 to row 44
    // while the top line stays.
    EXPECT_EQ(image.pixel(100, 44), qRgb(102, 102, 102));
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 0, 0));
}

// The window layer keeps the pictures it has converted: a picture registered anew is drawn anew.
TEST_F(SkinPixels, AReplacedPictureIsDrawnAtTheNextPaint)
{
    // This first paint is needed: it gives the layer a converted red picture to keep, which the
    // second paint must not use.
    EXPECT_EQ(Draw(KV2NFIFrame()).pixel(3, 3), qRgb(255, 0, 0));
    kv2_registerFrameworkImage("IWWindowCornerTL", kvtest::RasterOf(Solid(6, 6, Qt::cyan)));
    EXPECT_EQ(Draw(KV2NFIFrame()).pixel(3, 3), qRgb(0, 255, 255));
}

TEST_F(SkinPixels, BottomBarLines)
{
    KV2NFIFrame frame;
    frame.setBottomBarHeight(20);
    const QImage image = Draw(frame);
    // The bar takes rows 80 to 99: a dark line at 80, a light one at 81, 17 rows of gradient from
    // 82 to 98 and the frame's edge at 99. The ramp starts at 197 - 47 * 0.5 / 17, about 195.6,
    // and ends near 151.4.
    EXPECT_EQ(image.pixel(100, 99), qRgb(65, 65, 65));
    EXPECT_EQ(image.pixel(100, 80), qRgb(102, 102, 102));
    EXPECT_EQ(image.pixel(100, 81), qRgb(226, 226, 226));
    EXPECT_NEAR(Grey(image, 100, 82), Ramp(197, 150, 0, 17), kTolerance);
    EXPECT_NEAR(Grey(image, 100, 98), Ramp(197, 150, 16, 17), kTolerance);
}

TEST(SkinImages, RegisteredLoadedAndMissing)
{
    kv2_forgetFrameworkImages();
    // An unknown name gives an empty image and not an error, so callers can test samples or the
    // size.
    EXPECT_TRUE(kv2_frameworkImageNamed("NoSuchImage").samples.empty());
    EXPECT_EQ(kvtest::SizeOf(kv2_frameworkImageNamed("NoSuchImage")), QSize(0, 0));
    const std::string folder = KV_SKIN_SOURCE_DIR;
    const plat::RasterImage tiff = kv2_imageFromFile(folder + "/ButtonLeftN.tiff");
    const plat::RasterImage png = kv2_imageFromFile(folder + "/ButtonFillN.png");
    EXPECT_EQ(kvtest::SizeOf(tiff), QSize(8, 21));
    EXPECT_EQ(kvtest::SizeOf(png), QSize(1, 21));
    EXPECT_GT(kvtest::PixelOf(png, 0, 10).alpha(), 0);
    EXPECT_TRUE(kv2_imageFromFile(folder + "/Missing.png").samples.empty());
    kv2_registerFrameworkImage("ButtonFillN", png);
    EXPECT_EQ(kvtest::SizeOf(kv2_frameworkImageNamed("ButtonFillN")), QSize(1, 21));
    kv2_forgetFrameworkImages();
}

// Through the filter bundle's resources: a name without an extension tries ".png", then ".tiff";
// each image is read once and then found by name.
TEST(SkinImages, LoadedFromTheFilterBundleOnceByName)
{
    // Emptied first, or a picture registered by an earlier test would be found in place of the
    // bundle's file.
    kv2_forgetFrameworkImages();
    ASSERT_TRUE(plat::Bundle::Open(KV_FILTER_BUNDLE));
    // Kept as a reference for the address check below. Getting the same address after other images
    // were loaded shows that the picture was neither read again nor moved.
    const plat::RasterImage& fill = kv2_frameworkImageNamed("ButtonFillN");
    EXPECT_EQ(kvtest::SizeOf(fill), QSize(1, 21));
    EXPECT_EQ(kvtest::SizeOf(kv2_frameworkImageNamed("ButtonLeftN.tiff")), QSize(8, 21));
    EXPECT_EQ(kvtest::SizeOf(kv2_frameworkImageNamed("CheckboxOnN")), QSize(14, 14));
    EXPECT_EQ(kvtest::SizeOf(kv2_frameworkImageNamed("IWWindowResizeControl")), QSize(11, 11));
    // A name with an extension is taken literally: the image exists as ".tiff", but asking for
    // ".png" does not fall back to it.
    EXPECT_TRUE(kv2_frameworkImageNamed("ButtonLeftN.png").samples.empty());
    EXPECT_EQ(&kv2_frameworkImageNamed("ButtonFillN"), &fill);
    kv2_forgetFrameworkImages();
}

// The tool cursors are drawn into the filter bundle when it is built: each loads, so a dialog's
// start logs no missing picture, and the three zoom cursors tell apart.
TEST(SkinImages, TheFilterBundleCarriesTheToolCursors)
{
    ASSERT_TRUE(plat::Bundle::Open(KV_FILTER_BUNDLE));
    // Cleared just before init, so the count below holds the errors of loading the cursors and
    // nothing older.
    LumakErrors::ClearErrorLog();
    LumakCursor cursor;
    cursor.init("com.lumakworks.Kestrovane2");
    EXPECT_EQ(LumakErrors::ErrorLogSize(), 0);
    std::vector<QImage> pictures;
    // Walks the kinds in number order, so a cursor's place in pictures is its kind minus kHand.
    // The lookups below depend on that.
    for (int kind = LumakCursor::kHand; kind <= LumakCursor::kBlank; ++kind) {
        pictures.emplace_back(QString::fromStdString(std::string(KV_FILTER_BUNDLE) + "/Contents/Resources/" +
                                                     LumakCursor::kImageNames[kind] + ".png"));
        EXPECT_EQ(pictures.back().size(), QSize(21, 21)) << LumakCursor::kImageNames[kind];
        EXPECT_EQ(qAlpha(pictures.back().pixel(0, 20)), 0) << "a transparent ground";
    }
    const QImage& zoomIn = pictures[LumakCursor::kZoomIn - LumakCursor::kHand];
    const QImage& zoomOut = pictures[LumakCursor::kZoomOut - LumakCursor::kHand];
    const QImage& zoomLimit = pictures[LumakCursor::kZoomLimit - LumakCursor::kHand];
    EXPECT_NE(zoomIn, zoomOut);
    EXPECT_NE(zoomOut, zoomLimit);
    EXPECT_GT(qAlpha(zoomIn.pixel(10, 8)), 0) << "the plus's upright";
    // Column 10, row 10 is the middle of the 21 by 21 picture.
    EXPECT_EQ(qAlpha(zoomLimit.pixel(10, 10)), 0) << "an empty lens";
}

// The images kept with the filter are what the generator draws.
TEST(SkinImages, TheGeneratorRedrawsTheKeptImages)
{
    const std::string out = kvtest::MakeTempDir("skin");
    const std::string command = std::string(KV_SKIN_TOOL) + " " + out;
    // An ASSERT, because without the generator's output there is nothing to compare.
    ASSERT_EQ(std::system(command.c_str()), 0);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(KV_SKIN_SOURCE_DIR)) {
        ++files;
        // The whole contents are compared, so any change in the drawing or in the encoding shows
        // up.
        EXPECT_EQ(kvtest::ReadFileText(entry.path().string()),
                  kvtest::ReadFileText(out + "/" + entry.path().filename().string()))
            << entry.path();
    }
    // Keeps the loop from passing on an empty or incomplete folder. An image added to the skin
    // must be counted here too.
    EXPECT_EQ(files, 29u);
}

} // namespace
