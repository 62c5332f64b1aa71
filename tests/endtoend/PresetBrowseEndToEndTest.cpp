// kv2-edit --browse driven from outside: a category of the preset window opens by a click on its
// disclosure triangle and by the arrow keys, and a preset chosen in it is applied to every file as
// the silent run applies it.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "EndToEndTest.h"
#include "platform/ImageSource.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

constexpr size_t kCategories = PresetListOnScreen::kShippedCategories;
constexpr size_t kBoxAndRadial = 0;
constexpr size_t kLensBlur = PresetListOnScreen::kLensBlur;
constexpr int kLightText = PresetListOnScreen::kLightText;
// "Iris Blades" carries a wide preview of one colour and a description far longer than a line.
const MeanColour kPreviewColour{255, 0, 255};
constexpr int kPreviewWidth = 256;
constexpr int kPreviewHeight = 144;
constexpr double kAspectTolerance = 0.02;
constexpr int kColourTolerance = 8;

std::string LongDescription()
{
    std::string text;
    for (int sentence = 0; sentence < 12; ++sentence)
        text += "A description longer than the window is wide, which wraps. ";
    return text;
}

class PresetBrowseEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        if (IsSkipped())
            return;
        ShipPresets();
        DressShippedPreset("Lens Blur/Iris Blades", kPreviewColour, kPreviewWidth, kPreviewHeight, LongDescription());
        folder_ = MakeTempDir("browse");
        for (const char* name : {"photo.jpg", "second.jpg"})
            fs::copy_file(SamplePhoto(), folder_ + "/" + name);
    }

    std::string folder_;
};

TEST_F(PresetBrowseEndToEndTest, ATriangleAndTheArrowKeysOpenCategoriesAndAChosenPresetAppliesToEveryFile)
{
    auto browse = Start({KV_PROGRAM_KV2_EDIT, "--browse", folder_ + "/photo.jpg", folder_ + "/second.jpg"});
    const XWindowId window = WaitForWindow(*browse, "Kestrovane");
    ASSERT_NE(window, 0u);
    const plat::RasterImage shot = WaitForScreen(window, "e2e-browse-closed", [](const plat::RasterImage& picture) {
        return PresetListOnScreen::Read(picture).triangles.size() == kCategories;
    });
    const PresetListOnScreen closed = PresetListOnScreen::Read(shot);
    ASSERT_EQ(closed.triangles.size(), kCategories);
    const int row = closed.triangles[1] - closed.triangles[0];
    ASSERT_GT(row, 8);
    // Light rows on the dark ground.
    EXPECT_GE(closed.RowTextGrey(shot, kLensBlur), kLightText);
    const auto opened = [&](size_t category, int presets) {
        return PresetListOnScreen::Showing(kCategories, category, presets, row);
    };

    // "Box and Radial" selected opens with Right and closes with Left.
    ASSERT_TRUE(XdotoolInput::Focus(window));
    ASSERT_TRUE(XdotoolInput::Click(window, {closed.left + PresetListOnScreen::kTextInset, closed.triangles[kBoxAndRadial]}));
    ASSERT_TRUE(XdotoolInput::Key("Right"));
    WaitForPresetList(window, "e2e-browse-right", opened(kBoxAndRadial, 1));
    ASSERT_TRUE(XdotoolInput::Key("Left"));
    WaitForPresetList(window, "e2e-browse-left", opened(kBoxAndRadial, 0));

    // "Lens Blur" opens by its triangle and shows "Iris Blades", which a double click applies.
    ASSERT_TRUE(XdotoolInput::Click(window, {closed.left + PresetListOnScreen::kTriangleCentre, closed.triangles[kLensBlur]}));
    const PresetListOnScreen lensBlur = WaitForPresetList(window, "e2e-browse-lens-blur", opened(kLensBlur, 1));
    // Chosen, it shows its preview in its own shape and its long description within the window.
    const std::optional<ScreenRect> before = display_.Frame(window);
    ASSERT_TRUE(before);
    ASSERT_TRUE(XdotoolInput::Click(window, {lensBlur.left + PresetListOnScreen::kTextInset, lensBlur.triangles[kLensBlur] + row}));
    const PictureArea preview = AreaOfColour(
        WaitForScreen(window, "e2e-browse-preview",
                      [](const plat::RasterImage& picture) {
                          return AreaOfColour(picture, kPreviewColour, kColourTolerance).width > 0;
                      }),
        kPreviewColour, kColourTolerance);
    EXPECT_NEAR(preview.Aspect(), double(kPreviewWidth) / kPreviewHeight,
                kAspectTolerance * kPreviewWidth / kPreviewHeight)
        << preview.width << " x " << preview.height;
    const std::optional<ScreenRect> after = display_.Frame(window);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->width, before->width) << "the description widened the window";
    EXPECT_EQ(after->height, before->height) << "the description heightened the window";
    ASSERT_TRUE(XdotoolInput::DoubleClick(
        window, {lensBlur.left + PresetListOnScreen::kTextInset, lensBlur.triangles[kLensBlur] + row}));
    ASSERT_EQ(ExitStatus(*browse), 0) << browse->Errors();

    const std::string silent = folder_ + "/silent.jpg";
    auto run = Start({KV_PROGRAM_KV2_EDIT, "--preset", "Lens Blur/Iris Blades", "-o", silent, folder_ + "/photo.jpg"});
    ASSERT_EQ(ExitStatus(*run), 0) << run->Errors();
    const auto expected = plat::ImageSource::CreateWithFile(silent);
    ASSERT_TRUE(expected);
    for (const char* output : {"photo-kestrovane.jpg", "second-kestrovane.jpg"}) {
        const auto browsed = plat::ImageSource::CreateWithFile(folder_ + "/" + output);
        ASSERT_TRUE(browsed) << output;
        EXPECT_TRUE(browsed->Raster().samples == expected->Raster().samples) << output << ": not the preset chosen";
    }
}

} // namespace
} // namespace kvtest
