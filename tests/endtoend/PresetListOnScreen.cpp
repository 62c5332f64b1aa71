#include "PresetListOnScreen.h"

#include <algorithm>
#include <cstdlib>

namespace kvtest {
namespace {

constexpr int kHighlight = 142;
constexpr int kTextWidth = 120;

int Grey(const plat::RasterImage& picture, int x, int y)
{
    const uint8_t* pixel = &picture.samples[(size_t(y) * picture.width + size_t(x)) * 3];
    return pixel[0] == pixel[1] && pixel[1] == pixel[2] ? pixel[0] : -1;
}

// A row's own ground: the list's, or the highlight of the selected row.
bool RowGround(int grey) { return grey == PresetListOnScreen::kGround || grey == kHighlight; }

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

} // namespace

PresetListOnScreen PresetListOnScreen::Read(const plat::RasterImage& picture)
{
    PresetListOnScreen list;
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

std::function<bool(const PresetListOnScreen&)> PresetListOnScreen::Showing(size_t categories, size_t category,
                                                                           int presets, int row)
{
    return [=](const PresetListOnScreen& list) {
        return list.triangles.size() == categories &&
               std::abs(list.triangles[category + 1] - list.triangles[category] - row * (1 + presets)) <= 2;
    };
}

int PresetListOnScreen::RowTextGrey(const plat::RasterImage& picture, size_t index) const
{
    // Text is drawn with smoothed edges: its lightest pixel is the colour of its strokes.
    int lightest = 0;
    const int centre = triangles.at(index);
    for (int y = centre - 4; y <= centre + 4; ++y)
        for (int x = left + 2 * kTriangleCentre + 2; x < left + 2 * kTriangleCentre + kTextWidth; ++x) {
            const uint8_t* pixel = &picture.samples[(size_t(y) * picture.width + size_t(x)) * 3];
            lightest = std::max(lightest, int(std::min({pixel[0], pixel[1], pixel[2]})));
        }
    return lightest;
}

} // namespace kvtest
