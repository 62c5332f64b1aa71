/*
 * Checks CircularList against a std::deque that drops its front as each value is added. Contents
 * joins the list's two stretches into one vector, so ExpectSlidingWindow can compare them with the
 * deque after each push. The second test covers clearing and a refused size.
 */
#include <cstdint>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CircularList.h"
#include "shared/LumakResultCodes.h"

namespace {

template <typename Sample>
std::vector<int> Contents(const CircularList<Sample>& list)
{
    std::vector<int> contents;
    for (const Sample s : list.Older())
        contents.push_back(s);
    for (const Sample s : list.Newer())
        contents.push_back(s);
    return contents;
}

// After every push, the list holds the last n values pushed, oldest first, zeros before them,
// whether read one by one or as its two stretches.
template <typename Sample>
void ExpectSlidingWindow(int n, int pushes)
{
    CircularList<Sample> list;
    ASSERT_EQ(list.Alloc(n), kLumakNoErr);
    std::deque<int> expected(size_t(n), 0);
    for (int v = 1; v <= pushes; ++v) {
        // The product is cut to Sample here and in the deque alike: for uint8_t, 1009 becomes 241
        // and 2018 becomes 226.
        list.PushBack(Sample(v * 1009));
        expected.pop_front();
        expected.push_back(Sample(v * 1009));
        const std::vector<int> window(expected.begin(), expected.end());
        ASSERT_EQ(list.Size(), n);
        EXPECT_EQ(Contents(list), window) << "after push " << v;
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(list.At(k), window[size_t(k)]);
    }
}

TEST(CircularList, HoldsTheLastSamplesPushedAcrossEveryWrap)
{
    ExpectSlidingWindow<uint8_t>(1, 4);
    // Eleven pushes into three places go round three times and stop two into the fourth lap.
    ExpectSlidingWindow<uint8_t>(3, 11);
    ExpectSlidingWindow<uint16_t>(4, 13);
}

TEST(CircularList, StartsWithZerosAgainWhenClearedAndRefusesAnEmptyWindow)
{
    CircularList<uint16_t> list;
    ASSERT_EQ(list.Alloc(5), kLumakNoErr);
    EXPECT_EQ(Contents(list), std::vector<int>(5, 0));
    for (int v = 1; v <= 3; ++v)
        list.PushBack(uint16_t(v));
    list.Clear();
    EXPECT_EQ(Contents(list), std::vector<int>(5, 0));
    // After Clear the next value must again count as the newest, behind four zeros.
    list.PushBack(9);
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 0, 0, 0, 9}));
    EXPECT_EQ(list.Alloc(0), kLumakErrBadParameter);
    // The refused Alloc also gives up the earlier window of five.
    EXPECT_EQ(list.Size(), 0);
}

} // namespace
