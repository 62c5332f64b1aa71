/*
 * Checks that CurrentModifierKeys asks whichever source was last installed. The source is shared
 * by the whole process, so each test ends by installing an empty one; the first test relies on
 * starting without any.
 */
#include "platform/ModifierKeys.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using plat::CurrentModifierKeys;
using plat::SetModifierKeySource;

TEST(ModifierKeysTest, AnswersTheInstalledSourceAndZeroWithoutOne)
{
    EXPECT_EQ(CurrentModifierKeys(), 0u);
    SetModifierKeySource([] { return uint32_t{plat::kModifierShift | plat::kModifierOption}; });
    EXPECT_EQ(CurrentModifierKeys(), uint32_t{plat::kModifierShift | plat::kModifierOption});
    SetModifierKeySource({});
    EXPECT_EQ(CurrentModifierKeys(), 0u);
}

TEST(ModifierKeysTest, ASourceMayReplaceItself)
{
    // The outer source is replaced while it is still running, yet must finish and return Shift.
    // Holding a non-recursive lock during the call would deadlock here.
    SetModifierKeySource([] {
        SetModifierKeySource([] { return uint32_t{plat::kModifierCommand}; });
        return uint32_t{plat::kModifierShift};
    });
    EXPECT_EQ(CurrentModifierKeys(), uint32_t{plat::kModifierShift});
    EXPECT_EQ(CurrentModifierKeys(), uint32_t{plat::kModifierCommand});
    SetModifierKeySource({});
}

// Run under the thread sanitizer, this shows that readers and a replacing writer do not race.
TEST(ModifierKeysTest, ReadersAndWritersMayRunAtOnce)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            // The sources return round % 3, and no source gives 0, so a larger value means a torn
            // read.
            while (!stop)
                EXPECT_LE(CurrentModifierKeys(), 2u);
        });
    for (uint32_t round = 0; round < 2000; ++round)
        SetModifierKeySource([keys = round % 3] { return keys; });
    // Must come before the joins, or the readers would loop forever.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    SetModifierKeySource({});
}

} // namespace
