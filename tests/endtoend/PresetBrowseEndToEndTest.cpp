// kv2-edit --browse driven from outside: a category of the preset window opens by a click on its
// disclosure triangle and by the arrow keys, and a preset chosen in it is applied as the silent run
// applies it.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EndToEndTest.h"
#include "platform/ImageSource.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

constexpr int kWell = 78;
constexpr int kHighlight = 142;
// The triangles sit in a column 14 wide at the rows' left; presets are indented by as much.
constexpr int kTriangleCentre = 7;
constexpr int kTextInset = 40;

// The preset list as the screen shows it: the left edge and top of the dark list, and the
// centres of the disclosure triangles from the top (one per category row).
struct ListOnScreen {
    int left = -1;
    int top = -1;
    std::vector<int> triangles;
};

int Grey(const plat::RasterImage& picture, int x, int y)
{
    const uint8_t* pixel = &picture.samples[(size_t(y) * picture.width + size_t(x)) * 3];
    return pixel[0] == pixel[1] && pixel[1] == pixel[2] ? pixel[0] : -1;
}

// A row's own ground: the list's, or the highlight of the selected row.
bool RowGround(int grey) { return grey == kWell || grey == kHighlight; }

// The list is the area of row grounds at least 200 wide and 100 high; the search field's frame
// above is not as tall.
bool ListStartsAt(const plat::RasterImage& picture, int x, int y)
{
    if (x + 200 >= int(picture.width) || y + 100 >= int(picture.height))
        return false;
    for (int step = 0; step < 200; ++step)
        if (!RowGround(Grey(picture, x + step, y)))
            return false;
    for (int step = 0; step < 100; ++step)
        if (!RowGround(Grey(picture, x + 2, y + step)))
            return false;
    return true;
}

ListOnScreen ReadList(const plat::RasterImage& picture)
{
    ListOnScreen list;
    for (int y = 0; y < int(picture.height) && list.left < 0; ++y)
        for (int x = 0; x < int(picture.width) && list.left < 0; ++x)
            if (ListStartsAt(picture, x, y)) {
                list.left = x;
                list.top = y;
            }
    if (list.left < 0)
        return list;
    int runStart = -1;
    for (int y = list.top; y < int(picture.height) && RowGround(Grey(picture, list.left + 2, y)); ++y) {
        // A triangle stands out from its row's ground: light on the list, black on the highlight.
        const bool mark = std::abs(Grey(picture, list.left + kTriangleCentre, y) - Grey(picture, list.left + 2, y)) > 50;
        if (mark && runStart < 0)
            runStart = y;
        if (!mark && runStart >= 0) {
            list.triangles.push_back((runStart + y - 1) / 2);
            runStart = -1;
        }
    }
    return list;
}

class PresetBrowseEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        if (IsSkipped())
            return;
        ShipPresets();
        folder_ = MakeTempDir("browse");
        photo_ = folder_ + "/photo.jpg";
        fs::copy_file(SamplePhoto(), photo_);
    }

    // The list once it shows what `shown` waits for; a failure when it never does.
    ListOnScreen WaitForList(XWindowId window, const std::string& name,
                             const std::function<bool(const ListOnScreen&)>& shown)
    {
        const auto limit = std::chrono::steady_clock::now() + kPatience;
        ListOnScreen list;
        do {
            list = ReadList(Screenshot(window, name));
            if (shown(list))
                return list;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < limit);
        ADD_FAILURE() << "the list never showed what " << name << " waits for (" << list.triangles.size()
                      << " triangles)";
        return list;
    }

    std::string folder_;
    std::string photo_;
};

TEST_F(PresetBrowseEndToEndTest, ATriangleAndTheArrowKeysOpenCategoriesAndAChosenPresetApplies)
{
    auto browse = Start({KV_PROGRAM_KV2_EDIT, "--browse", photo_});
    const XWindowId window = WaitForWindow(*browse, "Kestrovane");
    ASSERT_NE(window, 0u);
    // Five closed categories, a row apart.
    const ListOnScreen closed =
        WaitForList(window, "e2e-browse-closed", [](const ListOnScreen& list) { return list.triangles.size() == 5; });
    ASSERT_EQ(closed.triangles.size(), 5u);
    const int row = closed.triangles[1] - closed.triangles[0];
    ASSERT_GT(row, 8);
    const auto opened = [&](size_t category, int presets) {
        return [=](const ListOnScreen& list) {
            // An open triangle points down: its middle lies a pixel or two off a closed one's.
            return list.triangles.size() == 5 &&
                   std::abs(list.triangles[category + 1] - list.triangles[category] - row * (1 + presets)) <= 2;
        };
    };

    // "Box and Radial" selected opens with Right and closes with Left.
    ASSERT_TRUE(XdotoolInput::Focus(window));
    ASSERT_TRUE(XdotoolInput::Click(window, {closed.left + kTextInset, closed.triangles[0]}));
    ASSERT_TRUE(XdotoolInput::Key("Right"));
    WaitForList(window, "e2e-browse-right", opened(0, 1));
    ASSERT_TRUE(XdotoolInput::Key("Left"));
    WaitForList(window, "e2e-browse-left", opened(0, 0));

    // "Lens Blur" opens by its triangle and shows "Iris Blades", which a double click applies.
    ASSERT_TRUE(XdotoolInput::Click(window, {closed.left + kTriangleCentre, closed.triangles[2]}));
    const ListOnScreen lensBlur = WaitForList(window, "e2e-browse-lens-blur", opened(2, 1));
    ASSERT_TRUE(XdotoolInput::DoubleClick(window, {lensBlur.left + kTextInset, lensBlur.triangles[2] + row}));
    ASSERT_EQ(ExitStatus(*browse), 0) << browse->Errors();

    const std::string chosen = folder_ + "/photo-kestrovane.jpg";
    const std::string silent = folder_ + "/silent.jpg";
    auto run = Start({KV_PROGRAM_KV2_EDIT, "--preset", "Lens Blur/Iris Blades", "-o", silent, photo_});
    ASSERT_EQ(ExitStatus(*run), 0) << run->Errors();
    const auto browsed = plat::ImageSource::CreateWithFile(chosen);
    const auto expected = plat::ImageSource::CreateWithFile(silent);
    ASSERT_TRUE(browsed && expected);
    EXPECT_TRUE(browsed->Raster().samples == expected->Raster().samples) << "the preset chosen is the one applied";
}

} // namespace
} // namespace kvtest
