/*
 * Checks the ICC registry through its procedure record: Register puts key and value pairs into the
 * shared gICCDataList, Lookup returns 1 or 0 and writes the value out, and Remove needs both key
 * and value to match. The list is global, so the fixture's destructor empties it to keep entries
 * from reaching the next test.
 */
#include "host/ExLibICCRegistry.h"

#include <gtest/gtest.h>

namespace {

const _ExLibICCSuite& kRegistry = gExLibICCProcsRec;

class ExLibICCRegistryTest : public ::testing::Test {
protected:
    ~ExLibICCRegistryTest() override { gICCDataList.clear(); }

    void* Find(uint32_t key, uint8_t expectedFound)
    {
        // The start value is the variable's own address, neither null nor a registered pointer, so
        // an output left untouched fails the caller's comparison.
        void* value = &value; // Lookup must overwrite it in every case
        EXPECT_EQ(kRegistry.Lookup(key, &value), expectedFound);
        return value;
    }

    int a = 0;
    int b = 0;
};

TEST_F(ExLibICCRegistryTest, TheNewestRegistrationOfAKeyIsFoundAndRemovalsMatchKeyAndValue)
{
    kRegistry.Register(KV_2, &a);
    kRegistry.Register(KV_2, &b);
    EXPECT_EQ(Find(KV_2, 1), &b);

    kRegistry.Remove(KV_2, &a);
    EXPECT_EQ(Find(KV_2, 1), &b);

    kRegistry.Remove(KV_2, &b);
    EXPECT_EQ(Find(KV_2, 0), nullptr);
    EXPECT_TRUE(gICCDataList.empty());
}

TEST_F(ExLibICCRegistryTest, KeysAreKeptApartAndMismatchedRemovalsChangeNothing)
{
    constexpr uint32_t kOther = PI_FOURCC('K', 'V', '_', '3');
    kRegistry.Register(KV_2, &a);
    kRegistry.Register(kOther, &b);
    kRegistry.Register(KV_2, &a); // duplicates are allowed

    kRegistry.Remove(KV_2, &b);
    kRegistry.Remove(kOther, &a);
    EXPECT_EQ(Find(KV_2, 1), &a);
    EXPECT_EQ(Find(kOther, 1), &b);

    kRegistry.Remove(KV_2, &a);
    EXPECT_EQ(Find(KV_2, 1), &a) << "only one of the two duplicates goes";
    kRegistry.Remove(KV_2, &a);
    EXPECT_EQ(Find(KV_2, 0), nullptr);
    EXPECT_EQ(Find(kOther, 1), &b);
}

TEST_F(ExLibICCRegistryTest, NullValuesAreValuesAndANullOutputIsRefused)
{
    kRegistry.Register(KV_2, nullptr);
    // The found flag of 1 tells a stored null from a missing key, which also yields null.
    EXPECT_EQ(Find(KV_2, 1), nullptr);
    EXPECT_EQ(kRegistry.Lookup(KV_2, nullptr), 0);
    kRegistry.Remove(KV_2, nullptr);
    EXPECT_TRUE(gICCDataList.empty());
}

} // namespace
