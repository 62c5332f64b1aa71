/*
 * Checks the brightness and contrast curves on tones from 0 to 1. Fixed points, symmetry and
 * closed formulas at full strength pin down the single curves; the combined curve is compared with
 * the two applied in sequence and sampled into a table of 8-bit values.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/LumakImageUtils.h"

namespace {

// Zero is left out because it is the identity and has its own test; the contrast checks below also
// rely on each strength having a sign.
constexpr float kStrengths[] = {-1.0f, -0.6f, -0.25f, 0.3f, 0.75f, 1.0f};
constexpr float kTones[] = {0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f};

// The compositor's 1024-entry lookup of the combined curve.
std::vector<int> ToneTable(float b, float k)
{
    std::vector<int> table;
    for (int i = 0; i < 1024; ++i)
        table.push_back(int(LumakImageUtils::BrightnessContrast(float(i) / 1023.0f, b, k) * 255.0f + 0.5f));
    return table;
}

TEST(LumakImageUtilsToneCurves, ZeroStrengthIsTheIdentity)
{
    for (float x : kTones) {
        EXPECT_EQ(LumakImageUtils::Brightness(x, 0.0f), x);
        EXPECT_EQ(LumakImageUtils::Contrast(x, 0.0f), x);
        EXPECT_EQ(LumakImageUtils::BrightnessContrast(x, 0.0f, 0.0f), x);
    }
}

TEST(LumakImageUtilsToneCurves, BrightnessArcKeepsBlackAndWhite)
{
    for (float b : kStrengths) {
        EXPECT_NEAR(LumakImageUtils::Brightness(0.0f, b), 0.0f, 1e-6f) << b;
        EXPECT_NEAR(LumakImageUtils::Brightness(1.0f, b), 1.0f, 1e-6f) << b;
    }
    EXPECT_NEAR(LumakImageUtils::Brightness(0.5f, 0.5f), 0.691f, 1e-3f);
    for (float x : kTones) {
        // At full strength the curve is a quarter circle: 0.5 rises to about 0.866. At -1 it is
        // the same arc turned about the middle, and 0.5 falls to about 0.134.
        EXPECT_NEAR(LumakImageUtils::Brightness(x, 1.0f), std::sqrt(1.0f - (1.0f - x) * (1.0f - x)), 1e-5f) << x;
        EXPECT_NEAR(LumakImageUtils::Brightness(x, -1.0f), 1.0f - std::sqrt(1.0f - x * x), 1e-5f) << x;
    }
}

TEST(LumakImageUtilsToneCurves, ContrastArcsMeetInTheMiddle)
{
    for (float k : kStrengths) {
        EXPECT_EQ(LumakImageUtils::Contrast(0.5f, k), 0.5f) << k;
        EXPECT_EQ(LumakImageUtils::Contrast(0.0f, k), 0.0f) << k;
        EXPECT_NEAR(LumakImageUtils::Contrast(1.0f, k), 1.0f, 1e-5f) << k;
        // More contrast pushes tones away from the middle, less pulls them toward it.
        const float below = LumakImageUtils::Contrast(0.3f, k);
        const float above = LumakImageUtils::Contrast(0.7f, k);
        // Compares two truth values, so it checks both directions: positive strength must darken
        // 0.3, and negative strength must not.
        EXPECT_EQ(below < 0.3f, k > 0) << k;
        EXPECT_EQ(above > 0.7f, k > 0) << k;
        // 0.3 and 0.7 lie equally far from 0.5, so a curve symmetric about the middle must give
        // results that add up to 1.
        EXPECT_NEAR(below + above, 1.0f, 1e-5f) << k;
    }
}

TEST(LumakImageUtilsToneCurves, PositiveContrastComesAfterBrightnessOtherwiseBefore)
{
    const float x = 0.3f;
    const float b = 0.5f;
    for (float k : {0.5f, -0.5f}) {
        const float brightnessFirst = LumakImageUtils::Contrast(LumakImageUtils::Brightness(x, b), k);
        const float contrastFirst = LumakImageUtils::Brightness(LumakImageUtils::Contrast(x, k), b);
        // Makes sure the two orders really differ here; otherwise the next check could not tell
        // which one was used.
        ASSERT_GT(std::fabs(brightnessFirst - contrastFirst), 1e-3f);
        EXPECT_EQ(LumakImageUtils::BrightnessContrast(x, b, k), k > 0 ? brightnessFirst : contrastFirst) << k;
    }
}

TEST(LumakImageUtilsToneCurves, LookupTablesKeepTheirFixedPoints)
{
    std::vector<int> identity;
    for (int i = 0; i < 1024; ++i)
        identity.push_back(int(float(i) / 1023.0f * 255.0f + 0.5f));
    EXPECT_EQ(ToneTable(0.0f, 0.0f), identity);
    for (float b : kStrengths) {
        for (float k : kStrengths) {
            const std::vector<int> table = ToneTable(b, k);
            EXPECT_EQ(table.front(), 0) << b << " " << k;
            EXPECT_EQ(table.back(), 255) << b << " " << k;
            // Sorted entries mean that no brighter input may come out darker, even when the two
            // strengths pull in opposite directions.
            EXPECT_TRUE(std::is_sorted(table.begin(), table.end())) << b << " " << k;
        }
    }
    // Contrast alone keeps the middle grey.
    for (float k : kStrengths)
        EXPECT_EQ(int(LumakImageUtils::BrightnessContrast(0.5f, 0.0f, k) * 255.0f + 0.5f), 128) << k;
}

} // namespace
