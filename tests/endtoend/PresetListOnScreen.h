#pragma once
// A preset list as a screenshot shows it: light rows on a dark ground, a disclosure triangle at
// the left of each category row, presets indented below an open category.

#include <functional>
#include <vector>

#include "platform/RasterImage.h"

namespace kvtest {

struct PresetListOnScreen {
    // The triangles sit in a column 14 wide at the rows' left; presets are indented by as much.
    static constexpr int kTriangleCentre = 7;
    static constexpr int kTextInset = 40;
    static constexpr int kGround = 78;
    // Row text light on the dark ground, whatever its smoothing.
    static constexpr int kLightText = 170;
    // The shipped presets' categories, and where "Box and Radial" and "Lens Blur" stand among them.
    static constexpr size_t kShippedCategories = 5;
    static constexpr size_t kBoxAndRadial = 0;
    static constexpr size_t kLensBlur = 2;

    // The left edge and top of the dark list, and the centres of the disclosure triangles from
    // the top (one per category row); left is -1 when no list shows.
    int left = -1;
    int top = -1;
    std::vector<int> triangles;

    // The first list found from the top of `picture`.
    static PresetListOnScreen Read(const plat::RasterImage& picture);
    // True of a list of `categories` rows whose `category` shows `presets` rows below it, `row`
    // apart (an open triangle points down: its middle lies a pixel or two off a closed one's).
    static std::function<bool(const PresetListOnScreen&)> Showing(size_t categories, size_t category, int presets,
                                                                  int row);
    // The lightest grey of the text of the category row at triangle `index`, right of its triangle.
    int RowTextGrey(const plat::RasterImage& picture, size_t index) const;
};

} // namespace kvtest
