/*
 * Exercises a typed key-value store kept in one file per domain: values are written, synchronized
 * and read back after the platform's cache is dropped, or misused so that the call must end in a
 * result code. SetUp gives each test an empty cache and an empty error log, because the checks
 * often search the log or count its events. A missing key is an ordinary, silent answer, while
 * failed reads and writes are logged. A replacement of the global allocation functions lets one
 * test provoke an out-of-memory failure at a chosen moment.
 */
#include "shared/LumakPreferences.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LogExpectations.h"
#include "platform/PreferencesDomain.h"
#include "shared/KVPreferences.h"
#include "shared/LumakResultCodes.h"
#include "support/TestFiles.h"

using kvtest::ErrorEvent;
using kvtest::LogText;
using plat::Plist;
using ::testing::HasSubstr;

// Lets a test make the next allocation of its thread fail, to show that a value that cannot be
// made is reported as a failed write instead of escaping as an exception.
namespace {
thread_local bool tFailNextAllocation = false;
}

// Replaces the allocator of the entire test program, not just of this file, so with the flag clear
// it must behave like the ordinary one: a usable block or std::bad_alloc.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    // The flag is cleared before the throw, so just one allocation fails. Left set, it would also
    // break the allocations made while the error is being reported.
    if (tFailNextAllocation) {
        tFailNextAllocation = false;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like exhaustion here, while operator new owes
    // the caller a non-null pointer even for size 0; hence at least one byte is requested.
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

// Blocks come from std::malloc above, so this form and the sized one below must both hand them to
// std::free, which ignores null.
__attribute__((noinline)) void operator delete(void* block) noexcept
{
    std::free(block);
}

__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

class LumakPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::prefs::ResetCacheForTesting();
        LumakErrors::ClearErrorLog();
    }

    // A domain of its own per test, so that no test sees another's keys.
    static std::string TestDomain()
    {
        return std::string("com.lumakworks.test.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    // Acts as another process would: nothing cached, everything read from the file.
    static void ForgetCachedDomains() { plat::prefs::ResetCacheForTesting(); }
};

TEST_F(LumakPreferencesTest, MissingKeysAnswer1009WithoutLogging)
{
    LumakPreferences store(TestDomain());
    bool flag = true;
    int32_t number = 7;
    float single = 1.5f;
    double wide = 2.5;
    Plist object = Plist::string("preset");
    Plist dictionary = Plist::dictionary();
    Plist text = Plist::string("preset");

    EXPECT_EQ(store.getBool("missing", flag), kLumakErrPrefsMissing);
    EXPECT_EQ(store.getInt("missing", number), kLumakErrPrefsMissing);
    EXPECT_EQ(store.getFloat("missing", single), kLumakErrPrefsMissing);
    EXPECT_EQ(store.getDouble("missing", wide), kLumakErrPrefsMissing);
    EXPECT_EQ(store.getPropertyList("missing", object), kLumakErrPrefsMissing);
    EXPECT_EQ(store.getDictionary("missing", dictionary), kLumakErrPrefsMissing);
    EXPECT_EQ(store.getString("missing", text), kLumakErrPrefsMissing);

    // A missing key treats the outputs differently: bool and int become false and 0, the objects
    // become null, but float and double keep what the caller had, here 1.5 and 2.5.
    EXPECT_FALSE(flag);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(single, 1.5f);
    EXPECT_EQ(wide, 2.5);
    EXPECT_TRUE(object.isNull());
    EXPECT_TRUE(dictionary.isNull());
    EXPECT_TRUE(text.isNull());
    EXPECT_EQ(LogText(), "");
}

TEST_F(LumakPreferencesTest, IntegersRoundTripThroughTheDomainFile)
{
    const int32_t values[] = {0, 1, -1, 123456789, -987654321, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max()};
    {
        LumakPreferences writer(TestDomain());
        for (int32_t value : values)
            ASSERT_EQ(writer.putInt("n" + std::to_string(value), value), kLumakNoErr);
        EXPECT_EQ(writer.synchronize(), kLumakNoErr);
    }
    // Without this step the reads could be served from memory and would prove nothing about what
    // synchronize wrote.
    ForgetCachedDomains();
    LumakPreferences reader(TestDomain());
    for (int32_t value : values) {
        int32_t read = 0;
        EXPECT_EQ(reader.getInt("n" + std::to_string(value), read), kLumakNoErr);
        EXPECT_EQ(read, value);
    }
    EXPECT_EQ(LogText(), "");
}

TEST_F(LumakPreferencesTest, NumbersConvertBetweenTheirTypes)
{
    LumakPreferences store(TestDomain());
    ASSERT_EQ(store.putFloat("single", 0.1f), kLumakNoErr);
    ASSERT_EQ(store.putDouble("wide", 0.1), kLumakNoErr);
    ASSERT_EQ(store.putInt("whole", -3), kLumakNoErr);

    double wide = 0;
    float single = 0;
    EXPECT_EQ(store.getDouble("single", wide), kLumakNoErr);
    // Widening keeps the rounding error of the stored float: 0.1f is about 0.1000000015, so
    // comparing with the double 0.1 would fail.
    EXPECT_EQ(wide, static_cast<double>(0.1f));
    EXPECT_EQ(store.getFloat("single", single), kLumakNoErr);
    EXPECT_EQ(single, 0.1f);
    EXPECT_EQ(store.getDouble("wide", wide), kLumakNoErr);
    EXPECT_EQ(wide, 0.1);
    EXPECT_EQ(store.getFloat("wide", single), kLumakNoErr);
    EXPECT_EQ(single, 0.1f);
    EXPECT_EQ(store.getDouble("whole", wide), kLumakNoErr);
    EXPECT_EQ(wide, -3.0);
}

TEST_F(LumakPreferencesTest, ObjectsAndBooleansRoundTripAndANamedStoreSeesThem)
{
    Plist dictionary = Plist::dictionary();
    dictionary.set("KVMainDialogModel.ApertureName", Plist::string("Bug 1"));
    dictionary.set("KVMainDialogModel.ApertureFeather", Plist::real(0.25));
    Plist list = Plist::array();
    list.append(Plist::integer(4));
    list.append(Plist::boolean(true));
    {
        LumakPreferences writer(TestDomain());
        ASSERT_EQ(writer.putBool("yes", true), kLumakNoErr);
        ASSERT_EQ(writer.putBool("no", false), kLumakNoErr);
        ASSERT_EQ(writer.putString("text", Plist::string("Apply to: Layer \xC3\xA9")), kLumakNoErr);
        ASSERT_EQ(writer.putDictionary("dictionary", dictionary), kLumakNoErr);
        ASSERT_EQ(writer.putPropertyList("list", list), kLumakNoErr);
        writer.synchronize();
    }
    ForgetCachedDomains();
    // A store given a name as second argument must find the same keys as the unnamed writer, so
    // the name takes no part in choosing the domain.
    LumakPreferences reader(TestDomain(), Plist::string("Reader"));

    bool yes = false;
    bool no = true;
    Plist text, readDictionary, readList;
    EXPECT_EQ(reader.getBool("yes", yes), kLumakNoErr);
    EXPECT_EQ(reader.getBool("no", no), kLumakNoErr);
    EXPECT_EQ(reader.getString("text", text), kLumakNoErr);
    EXPECT_EQ(reader.getDictionary("dictionary", readDictionary), kLumakNoErr);
    EXPECT_EQ(reader.getPropertyList("list", readList), kLumakNoErr);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);
    EXPECT_EQ(text, Plist::string("Apply to: Layer \xC3\xA9"));
    EXPECT_EQ(readDictionary, dictionary);
    EXPECT_EQ(readList, list);

    // A property-list writer with null removes the key.
    EXPECT_EQ(reader.putPropertyList("list", Plist()), kLumakNoErr);
    EXPECT_EQ(reader.getPropertyList("list", readList), kLumakErrPrefsMissing);
    EXPECT_EQ(LogText(), "");
}

TEST_F(LumakPreferencesTest, AValueOfAnotherTypeIsARefusedWriteOrAFailedRead)
{
    LumakPreferences store(TestDomain());
    // Three values refused for one key: two of the wrong type and one null. putString refuses
    // null, whereas putPropertyList takes null as a request to remove the key.
    EXPECT_EQ(store.putDictionary("key", Plist::string("not a dictionary")), kLumakErrPrefsWrite);
    EXPECT_EQ(store.putString("key", Plist::integer(1)), kLumakErrPrefsWrite);
    EXPECT_EQ(store.putString("key", Plist()), kLumakErrPrefsWrite);
    Plist untouched;
    EXPECT_EQ(store.getPropertyList("key", untouched), kLumakErrPrefsMissing);
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrPrefsWrite)));

    LumakErrors::ClearErrorLog();
    // Text that looks like a number: the float and double getters convert between number types but
    // do not parse strings, so reading it fails.
    ASSERT_EQ(store.putString("text", Plist::string("3.5")), kLumakNoErr);
    ASSERT_EQ(store.putDictionary("dictionary", Plist::dictionary()), kLumakNoErr);
    float single = 1.5f;
    double wide = 2.5;
    Plist object = Plist::string("kept");
    EXPECT_EQ(store.getFloat("text", single), kLumakErrPrefsRead);
    EXPECT_EQ(store.getDouble("text", wide), kLumakErrPrefsRead);
    EXPECT_EQ(store.getDictionary("text", object), kLumakErrPrefsRead);
    EXPECT_EQ(store.getString("dictionary", object), kLumakErrPrefsRead);
    EXPECT_EQ(single, 1.5f);
    EXPECT_EQ(wide, 2.5);
    EXPECT_EQ(object, Plist::string("kept"));
    EXPECT_EQ(kvtest::CountOf(LogText(), ErrorEvent(kLumakErrPrefsRead)), 4u);
}

TEST_F(LumakPreferencesTest, AStoreOnARefusedDomainFailsEveryOperation)
{
    for (const char* domain : {"", ".hidden", "com.lumakworks/escape"}) {
        SCOPED_TRACE(domain);
        LumakErrors::ClearErrorLog();
        LumakPreferences store(domain);
        // A constructor cannot return a code, so the refusal shows as a logged event; the object
        // still exists and has to answer calls.
        EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrPrefsSync)));

        EXPECT_EQ(store.putPropertyList("k", Plist::integer(1)), kLumakErrPrefsWrite);
        EXPECT_EQ(store.putDictionary("k", Plist::dictionary()), kLumakErrPrefsWrite);
        EXPECT_EQ(store.putString("k", Plist::string("v")), kLumakErrPrefsWrite);
        EXPECT_EQ(store.putBool("k", true), kLumakErrPrefsWrite);
        EXPECT_EQ(store.putInt("k", 1), kLumakErrPrefsWrite);
        EXPECT_EQ(store.putFloat("k", 1), kLumakErrPrefsWrite);
        EXPECT_EQ(store.putDouble("k", 1), kLumakErrPrefsWrite);

        bool flag = true;
        int32_t number = 7;
        float single = 1.5f;
        double wide = 2.5;
        Plist object = Plist::string("kept");
        EXPECT_EQ(store.getBool("k", flag), kLumakErrPrefsRead);
        EXPECT_EQ(store.getInt("k", number), kLumakErrPrefsRead);
        EXPECT_EQ(store.getFloat("k", single), kLumakErrPrefsRead);
        EXPECT_EQ(store.getDouble("k", wide), kLumakErrPrefsRead);
        EXPECT_EQ(store.getPropertyList("k", object), kLumakErrPrefsRead);
        EXPECT_EQ(store.getDictionary("k", object), kLumakErrPrefsRead);
        EXPECT_EQ(store.getString("k", object), kLumakErrPrefsRead);
        // Even bool and int keep their values here, although a missing key would set them to false
        // and 0.
        EXPECT_TRUE(flag);
        EXPECT_EQ(number, 7);
        EXPECT_EQ(single, 1.5f);
        EXPECT_EQ(wide, 2.5);
        EXPECT_EQ(object, Plist::string("kept"));

        const std::string log = LogText();
        EXPECT_EQ(kvtest::CountOf(log, ErrorEvent(kLumakErrPrefsWrite)), 7u);
        EXPECT_EQ(kvtest::CountOf(log, ErrorEvent(kLumakErrPrefsRead)), 7u);

        // The constructor already logged this same event, so without clearing, the check below
        // would pass even if synchronize logged nothing.
        LumakErrors::ClearErrorLog();
        EXPECT_EQ(store.synchronize(), kLumakNoErr);
        EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrPrefsSync)));
    }
}

TEST_F(LumakPreferencesTest, NumberWritersReportAValueThatCannotBeMade)
{
    LumakPreferences store(TestDomain());
    using Write = int (*)(LumakPreferences&);
    // The unary plus turns each capture-free lambda into a plain function pointer; the lambdas
    // have distinct types, and the braced list needs a single one.
    for (Write write : {+[](LumakPreferences& s) { return s.putInt("n", 1); },
                        +[](LumakPreferences& s) { return s.putFloat("n", 1); },
                        +[](LumakPreferences& s) { return s.putDouble("n", 1); }}) {
        LumakErrors::ClearErrorLog();
        // Armed immediately before the call, so the allocation that fails is the first one made by
        // the writer and not one belonging to the test framework.
        tFailNextAllocation = true;
        const int result = write(store);
        // Disarmed even if the writer allocated nothing; otherwise the next allocation, perhaps
        // inside the checks, would throw.
        tFailNextAllocation = false;
        EXPECT_EQ(result, kLumakErrPrefsWrite);
        EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrPrefsWrite)));
        Plist stored;
        EXPECT_EQ(store.getPropertyList("n", stored), kLumakErrPrefsMissing);
    }
}

TEST_F(LumakPreferencesTest, AnEmptyKeyIsAFailedWrite)
{
    LumakPreferences store(TestDomain());
    EXPECT_EQ(store.putInt("", 1), kLumakErrPrefsWrite);
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrPrefsWrite)));
}

TEST_F(LumakPreferencesTest, AFailedSynchronizeAnswers0AndLogs1008)
{
    // Nothing can be created below a regular file, whatever the permissions of the user running
    // the test, so pointing the configuration directory there makes the write fail reliably.
    const std::string blocker = kvtest::MakeTempDir("prefs") + "/file";
    kvtest::WriteFileText(blocker, "a regular file");
    kvtest::ScopedEnv config("XDG_CONFIG_HOME", blocker + "/config");

    LumakPreferences store(TestDomain());
    // Storing succeeds although the path is unusable; the path matters only once synchronize has
    // to write the file.
    ASSERT_EQ(store.putInt("n", 5), kLumakNoErr);
    LumakErrors::ClearErrorLog();
    // The result code says no error although the write failed, so a caller can learn of the
    // failure only from the log.
    EXPECT_EQ(store.synchronize(), kLumakNoErr);
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrPrefsSync)));
}

TEST_F(LumakPreferencesTest, TheFiltersStoreKeepsItsOwnDomain)
{
    {
        // The default-constructed store picks a fixed domain, not the per-test one. Opening that
        // domain by name below shows where the value went.
        KVPreferences filterStore;
        ASSERT_EQ(filterStore.putBool("Show Welcome Dialog", false), kLumakNoErr);
        filterStore.synchronize();
    }
    EXPECT_TRUE(std::filesystem::exists(plat::prefs::DomainFilePath("com.lumakworks.Kestrovane2")));
    ForgetCachedDomains();
    LumakPreferences reader("com.lumakworks.Kestrovane2");
    bool show = true;
    EXPECT_EQ(reader.getBool("Show Welcome Dialog", show), kLumakNoErr);
    EXPECT_FALSE(show);
}

} // namespace
