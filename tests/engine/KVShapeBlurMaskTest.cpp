// The blur mask against a restatement of its formulas in double precision: the focus mask of
// the focus-bug shaders, then the selection and the painted brush.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "LensBlurLayerFixtures.h"

namespace {

using kvtest::OneRoundBug;

// Each bug contributes a factor from 0 (sharp) to 1 (blurred), and the factors multiply, so a
// pixel sharp in one bug stays sharp whatever the others say. A negative shape is skipped; with no
// bug left the product stays 1, blurred everywhere.
double Restated(const KVFocusMaskParams& p, int x, int y)
{
    double product = 1.0;
    for (int i = 0; i < p.count; ++i) {
        if (p.shape[i] < 0)
            continue;
        const double w = p.imageSize.x, h = p.imageSize.y;
        const double dx = x - w * p.center[i].x, dy = y - h * p.center[i].y;
        // The offset is rotated in pixels and only then divided by half the image size, so the
        // aspect ratio does not skew the angle. In a 400 pixel wide image, 100 pixels along the
        // axis give u = 0.5.
        const double u = 2.0 * (p.cosAngle[i] * dx + p.sinAngle[i] * dy) / w;
        const double v = 2.0 * (p.cosAngle[i] * dy - p.sinAngle[i] * dx) / h;
        const double tilt = 2.0 * p.tiltAmount[i] * (u * p.tiltVector[i].x + v * p.tiltVector[i].y);
        const bool planar = p.shape[i] == 1;
        const double centre = planar ? p.width[i] : 1.0;
        const double inner = centre - p.feather[i];
        // Tilt moves the outer edge alone, by an amount that changes sign across the centre: the
        // transition widens on one side and narrows on the other.
        const double outer = centre + p.feather[i] + tilt;
        // The outer edge stays at least 0.01 beyond the inner one, so the division below has no
        // zero divisor. With feather 0 and no tilt the ramp of an ellipse runs from 1 to 1.01.
        const double outerEdge = inner + 0.01 > outer ? inner + 0.01 : std::min(outer, planar ? 10.0 : 1000.0);
        const double iso = planar ? std::fabs(u) : u * u * p.eccentricity[i].x + v * v * p.eccentricity[i].y;
        const double t = std::clamp((iso - inner) / (outerEdge - inner), 0.0, 1.0);
        // Opacity lifts the floor of the factor: 1 leaves the plain smoothstep, 0.7 keeps at least
        // 0.3 of the blur inside the bug, and 0 gives 1 everywhere, as if the bug were absent.
        product *= std::clamp(t * t * (3 - 2 * t) + 1.0 - p.opacity[i], 0.0, 1.0);
    }
    return product;
}

struct MaskCase {
    std::string name;
    KVFocusMaskParams params;
};

std::vector<MaskCase> MaskCases()
{
    std::vector<MaskCase> cases;
    KVFocusMaskParams none;
    cases.push_back({"no bug", none});
    cases.push_back({"round", OneRoundBug()});
    KVFocusMaskParams clear = OneRoundBug();
    clear.opacity[0] = 0.0f;
    cases.push_back({"opacity 0", clear});
    KVFocusMaskParams planar = OneRoundBug();
    planar.shape[0] = 1;
    planar.eccentricity[0] = {0, 0};
    planar.width[0] = 0.3f;
    planar.cosAngle[0] = std::cos(0.5f);
    // The cosine is even, so cos(0.5) with sin(-0.5) is a proper rotation by -0.5. The second bug
    // of the last case is set up the same way.
    planar.sinAngle[0] = std::sin(-0.5f);
    cases.push_back({"planar", planar});
    KVFocusMaskParams tilt = OneRoundBug();
    tilt.tiltVector[0] = {0.6f, -0.3f};
    // This is the length of the tilt vector: 0.36 + 0.09 = 0.45.
    tilt.tiltAmount[0] = std::sqrt(0.45f);
    cases.push_back({"tilt", tilt});
    KVFocusMaskParams two = OneRoundBug(0.2f, 0.25f, 0.1f);
    two.count = 2;
    two.center[1] = {0.2f, 0.7f};
    two.cosAngle[1] = std::cos(1.0f);
    two.sinAngle[1] = std::sin(-1.0f);
    two.shape[1] = 1;
    two.width[1] = 0.15f;
    two.opacity[1] = 0.7f;
    two.feather[1] = 0.3f;
    cases.push_back({"two bugs", two});
    return cases;
}

TEST(KVShapeBlurMask, FocusMaskMatchesTheFormulasInDoublePrecision)
{
    for (MaskCase c : MaskCases()) {
        c.params.imageSize = {300.0f, 200.0f};
        int worst = 0;
        for (int y = 0; y < 200; y += 3)
            for (int x = 0; x < 300; x += 3) {
                const int expected = int(Restated(c.params, x, y) * 255.0 + 0.5);
                worst = std::max(worst, std::abs(KVShapeBlurTexLayer::MaskValue(c.params, x, y) - expected));
            }
        // The parameters are floats and the restatement works in doubles, so a value near a half
        // may round to the neighbouring byte. One step is allowed, no more.
        EXPECT_LE(worst, 1) << c.name;
    }
}

TEST(KVShapeBlurMask, EdgeCasesOfTheFocusMask)
{
    KVFocusMaskParams params = OneRoundBug(0.5f, 0.5f, 0.0f);
    params.imageSize = {400.0f, 400.0f};
    // No bug in use: blurred everywhere.
    KVFocusMaskParams unused = params;
    unused.shape[0] = -1;
    EXPECT_EQ(KVShapeBlurTexLayer::MaskValue(unused, 200, 200), 255);
    // Feather 0: sharp inside the ellipse (iso < 1), blurred outside.
    EXPECT_EQ(KVShapeBlurTexLayer::MaskValue(params, 200, 200), 0);
    // With a half width of 200, these two pixels lie at u = 0.475 and 0.525. The edge of the
    // ellipse has to fall between them, and the 0.01 ramp is too narrow to leave a grey value at
    // either.
    EXPECT_EQ(KVShapeBlurTexLayer::MaskValue(params, 200 + 95, 200), 0);
    EXPECT_EQ(KVShapeBlurTexLayer::MaskValue(params, 200 + 105, 200), 255);
    // A bug without extent gives 0 x infinity at its centre: no byte from a NaN.
    KVFocusMaskParams flat = params;
    flat.eccentricity[0] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    EXPECT_EQ(KVShapeBlurTexLayer::MaskValue(flat, 200, 200), 255);
    // A size of zero would divide by zero when the offset is normalised; the answer expected is
    // fully blurred.
    KVFocusMaskParams empty = params;
    empty.imageSize = {0.0f, 0.0f};
    EXPECT_EQ(KVShapeBlurTexLayer::MaskValue(empty, 0, 0), 255);
    EXPECT_FLOAT_EQ(KVShapeBlurTexLayer::smoothstep(0.0f, 2.0f, 1.0f), 0.5f);
}

// Brush {none, 0, 127, 191, 255} x selection {absent, 0, 255} x invert, over an area reaching
// outside the clip.
TEST(KVShapeBlurMask, SelectionAndBrushMoveTheFocusMask)
{
    constexpr int kWidth = 120, kHeight = 80;
    const VRect clip{0, 0, kHeight, kWidth};
    // The area overhangs each side by a different amount, giving 91 rows of 136 columns, so that
    // swapped sides or a wrong stride would show.
    const VRect area{-6, -9, kHeight + 5, kWidth + 7};
    const int rows = area.bottom - area.top, cols = area.right - area.left;
    kvtest::LensBlurRig rig(kWidth, kHeight, 1, 1);
    // A negative value detaches the unit. The loops reuse one rig, so an absent mask must be taken
    // off explicitly or the one from the previous round would remain.
    const auto attach = [&](unsigned unit, int value) {
        if (value >= 0)
            rig.AttachMask(unit, uint8_t(value));
        else
            ASSERT_EQ(rig.source.AttachTexture(unit, nullptr), 0);
    };
    for (int brush : {-1, 0, 127, 191, 255}) {
        attach(GL_TEXTURE4, brush);
        for (int selection : {-1, 0, 255}) {
            attach(GL_TEXTURE2, selection);
            for (bool invert : {false, true}) {
                const std::string name = "brush " + std::to_string(brush) + " selection " +
                                         std::to_string(selection) + (invert ? " inverted" : "");
                KVMainDialogModel::m_hasSelectionMask = true;
                rig.model.SelectionMaskAsDofMask = true;
                rig.model.InvertSelectionMask = invert;
                std::vector<uint8_t> out(std::size_t(rows) * cols);
                rig.layer->GetBlurMask(area, clip, out.data(), cols, 0);

                KVFocusMaskParams params = OneRoundBug();
                params.imageSize = {float(kWidth), float(kHeight)};
                int worst = 0;
                for (int i = 0; i < rows; ++i) {
                    for (int j = 0; j < cols; ++j) {
                        // Positions outside the clip take the value of the nearest pixel inside:
                        // row -6 reads row 0, column 126 reads column 119.
                        const int x = std::clamp(area.left + j, 0, kWidth - 1);
                        const int y = std::clamp(area.top + i, 0, kHeight - 1);
                        const double focus = std::floor(Restated(params, x, y) * 255.0 + 0.5);
                        // An absent selection counts as 255 and is not inverted, even though the
                        // selection flags are set.
                        const double s = selection < 0 ? 255.0 : (invert ? 255.0 - selection : selection);
                        const double b = std::floor(focus * s / 255.0 + 0.5);
                        // A brush of 127 is neutral. Below it the mask is scaled down, to 0 at
                        // brush 0; above it the mask is drawn towards 255. Brush 191 gives t =
                        // 0.504 and turns a mask of 100 into 178. Brush 255 gives t just over 1,
                        // hence the separate last case.
                        const double t = ((brush < 0 ? 127 : brush) - 127) / 127.0;
                        const double expected = t <= 0 ? b * (t + 1) : (t <= 1 ? 255 * t + b - t * b : 255.0);
                        worst = std::max(worst, int(std::fabs(out[std::size_t(i) * cols + j] -
                                                              std::floor(expected + 0.5))));
                    }
                }
                EXPECT_LE(worst, 1) << name;
            }
        }
    }
}

} // namespace

namespace {

// The mask of a level is computed at that level's size, whatever image size was given last.
TEST(KVShapeBlurMask, EachLevelUsesItsOwnSize)
{
    kvtest::LensBlurRig rig(300, 200, 1, 1);
    KVFocusMaskParams given = OneRoundBug();
    // A size that fits none of the levels, so that a mask computed from the given size instead of
    // the level's would differ.
    given.imageSize = {37.0f, 11.0f};
    rig.layer->SetMaskParameters(given);
    for (int level : {0, 1, 2}) {
        int width = 0, height = 0;
        rig.layer->LevelExtent(level, width, height);
        const std::vector<uint8_t> mask = kvtest::BlurMask(*rig.layer, width, height, level);
        KVFocusMaskParams expected = given;
        expected.imageSize = {float(width), float(height)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(mask[std::size_t(y) * width + x], KVShapeBlurTexLayer::MaskValue(expected, x, y))
                    << "level " << level << " at " << x << ", " << y;
    }
}

} // namespace
