/*
 * Checks how KVStringUtils turns string keys into display text, against a bundle built in memory
 * for the whole suite. The tests cover a found entry, a missing one and an empty one, and then the
 * cache behind GetUTF8. That cache outlives a single test, so the keys used with it need addresses
 * that stay valid and distinct.
 */
#include "shared/KVStringUtils.h"

#include <cstring>

#include <gtest/gtest.h>

#include "StringTableBundle.h"

namespace {

using plat::Plist;

class KVStringUtilsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The second table holds one of the same keys with other text, so a lookup in the wrong
        // table shows up as "wrong table".
        bundle_ = kvtest::MakeStringTableBundle(
            KVStringUtils::kBundleIdentifier,
            {{KVStringUtils::kTable,
              {{"(STR_CACHING_CURRENT_LAYER)", "Caching current layer..."},
               {"(STR_MASK_MODE_PAINT_BLUR)", "Paint Blur"},
               {"(STR_FIRST)", "First"},
               {"(STR_EMPTY)", ""}}},
             {"Localizable", {{"(STR_MASK_MODE_PAINT_BLUR)", "wrong table"}}}});
    }
    static void TearDownTestSuite() { bundle_.reset(); }

    static std::shared_ptr<plat::Bundle> bundle_;
};

std::shared_ptr<plat::Bundle> KVStringUtilsTest::bundle_;

TEST_F(KVStringUtilsTest, GetLocalizedStringReadsTheFilterTable)
{
    EXPECT_EQ(KVStringUtils::GetLocalizedString(Plist::string("(STR_MASK_MODE_PAINT_BLUR)")),
              "Paint Blur");
    EXPECT_EQ(KVStringUtils::GetLocalizedString(Plist::string("(STR_NO_ENTRY)")), "(STR_NO_ENTRY)");
    EXPECT_EQ(KVStringUtils::GetLocalizedString(Plist()), "");
}

TEST_F(KVStringUtilsTest, GetUTF8AnswersTheEntryTheKeyOrTheBracketedKey)
{
    EXPECT_STREQ(KVStringUtils::GetUTF8("(STR_CACHING_CURRENT_LAYER)"), "Caching current layer...");
    EXPECT_STREQ(KVStringUtils::GetUTF8("(STR_NO_ENTRY)"), "(STR_NO_ENTRY)");
    // An entry that exists but is empty comes back as its key in angle brackets, unlike a missing
    // entry, which gives the bare key.
    EXPECT_STREQ(KVStringUtils::GetUTF8("(STR_EMPTY)"), "<(STR_EMPTY)>");
}

// The cache is keyed by the key's address: the same address answers the stored text and pointer
// even after the characters there changed, so no second lookup took place.
TEST_F(KVStringUtilsTest, GetUTF8CachesByKeyAddress)
{
    // Static, so that no later key can land on this address and be answered with "First". The
    // replacement text has the same 11 characters and fits the array.
    static char key[] = "(STR_FIRST)";
    const char* first = KVStringUtils::GetUTF8(key);
    EXPECT_STREQ(first, "First");

    std::strcpy(key, "(STR_OTHER)");
    EXPECT_EQ(KVStringUtils::GetUTF8(key), first);
    EXPECT_STREQ(first, "First");

    static const char sameText[] = "(STR_FIRST)";
    EXPECT_NE(KVStringUtils::GetUTF8(sameText), first);
    EXPECT_STREQ(KVStringUtils::GetUTF8(sameText), "First");
}

} // namespace
