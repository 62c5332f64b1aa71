/*
 * Checks the shared helpers for layer references, UTF-8 text, host name and version, file aliases
 * and running a script. Request rows and scripted answers cover what is asked of the host and how
 * replies are read, while the descriptor tests write a value and read it back inside one
 * PSActionsRun. Tests that change the host before a call build a TestHost of their own, and the
 * alias tests use none, working on temporary folders instead. EveryMember runs the sweep over rows
 * that were registered during static initialization, including those at the end here.
 */
#include <gtest/gtest.h>

#include <climits>

#include "PSActionsRequestTable.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "support/TestFiles.h"
#include "hostbridge/PSActionsShared.h"
#include "hosttest/CallText.h"
#include "hosttest/MemberSweep.h"
#include "hosttest/TestHostFixture.h"
#include "platform/Handle.h"

namespace {

using kvtest::Answer;
using kvtest::Failure;
using kvtest::kApplication;
using kvtest::PropertyGet;

// An alias handle disposed of at the end of a test.
struct OwnedAlias {
    // Also runs when a failed ASSERT returns from the test early. Do not copy an OwnedAlias: both
    // copies would dispose of the same handle.
    ~OwnedAlias() { plat::DisposeHandle(handle); }
    Handle handle = nullptr;
};

std::string ScriptPath()
{
    // The folder is made once, on the first call, and the path is then shared by the request row,
    // the refused-suite test and the sweep row. Nothing here writes run.jsx itself; an alias can
    // be made as long as the folder exists.
    static const std::string path = kvtest::MakeTempDir("script") + "/run.jsx";
    return path;
}

TEST(PSActionsShared, RequestsFollowTheirPart)
{
    kvtest::CheckRequestTable({
        {"GetHostName", nullptr, [] { std::string v; return GetHostName(v); }, {PropertyGet("'HstN'", kApplication)}},
        {"GetHostVersion", nullptr, [] { uint32_t v; return GetHostVersion(v); },
         {PropertyGet("\"hostVersion\"", kApplication)}},
        {"RunJavaScript", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return RunJavaScript(ScriptPath().c_str()); },
         {"Play \"AdobeScriptAutomation Scripts\" {'jsCt': alias, 'jsMs': \"true\"} option 2"}},
    });
}

class PSActionsSharedHost : public kvtest::TestHostFixture {};

TEST_F(PSActionsSharedHost, PutLayerIDAddressesTargetBackgroundAndIdentifiers)
{
    // Negative numbers mean the target layer, 0 and 1 the background, and numbers from 2 up are
    // sent as identifiers. INT_MIN and INT_MAX cover the ends of the outer ranges, and 1 and 2 the
    // border between background and identifier.
    const std::pair<int32_t, std::string> cases[] = {
        {-1, "['Lyr ' 'Ordn' 'Trgt']"}, {INT_MIN, "['Lyr ' 'Ordn' 'Trgt']"}, {0, "['Lyr ' prop 'Bckg']"},
        {1, "['Lyr ' prop 'Bckg']"},    {2, "['Lyr ' id 2]"},                 {INT_MAX, "['Lyr ' id 2147483647]"},
    };
    for (const auto& [layer, expected] : cases) {
        // A failure inside the body comes out as this result, so a reference that could not be
        // built is reported by the check after the run. The text has to be compared inside, while
        // the Auto_Ref still exists.
        const int32_t result = PSActionsRun([&] {
            Auto_Ref reference;
            PSCheck(static_cast<OSErr>(PutLayerID(reference, layer)));
            EXPECT_EQ(kvtest::ReferenceText(*reference.get()), expected) << layer;
        });
        EXPECT_EQ(result, 0) << layer;
    }
}

// Runs `body` with a new descriptor in the test host.
template <typename Body>
int32_t WithDescriptor(Body&& body)
{
    // The body receives a plain descriptor that Auto_Desc owns, so it must not keep it after
    // returning.
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        body(descriptor.get());
    });
}

TEST_F(PSActionsSharedHost, UTF8StringsRoundTripAndAppend)
{
    for (const std::string text : {"", "plain", "caf\xC3\xA9 \xE2\x82\xAC"}) {
        // The prefix shows that GetUTF8String appends to the caller's string. Callers that want
        // only the value have to pass an empty one.
        std::string read = "before:";
        EXPECT_EQ(WithDescriptor([&](PIActionDescriptor descriptor) {
                      EXPECT_EQ(PutUTF8String(descriptor, kKeyName, text.c_str()), 0);
                      EXPECT_EQ(GetUTF8String(descriptor, kKeyName, read), 0);
                  }),
                  0);
        EXPECT_EQ(read, "before:" + text);
    }
}

// A host whose length leaves out the terminator still gives the whole text, and nothing is
// written past the buffer (the sanitizer build checks that).
TEST_F(PSActionsSharedHost, GetUTF8StringReadsTheWholeTextWhenTheHostCountsOneShort)
{
    // With the terminator, "a" counts as 2 and the empty text as 1; the skew turns these into 1
    // and 0. A reader that always took the last unit for the terminator would lose the "a".
    host.unicodeLengthSkew = -1;
    for (const std::string text : {"", "a", "caf\xC3\xA9 \xE2\x82\xAC"}) {
        std::string read;
        EXPECT_EQ(WithDescriptor([&](PIActionDescriptor descriptor) {
                      EXPECT_EQ(PutUTF8String(descriptor, kKeyName, text.c_str()), 0);
                      EXPECT_EQ(GetUTF8String(descriptor, kKeyName, read), 0);
                  }),
                  0);
        EXPECT_EQ(read, text);
    }
}

TEST_F(PSActionsSharedHost, GetUTF8StringOfWhatIsNoTextLeavesTheTextAlone)
{
    struct Case {
        const char* what;
        std::function<void(PIActionDescriptor)> put;
        bool succeeds;
    };
    const Case cases[] = {
        // A length of 0 from the host (an undecodable string) reads as empty.
        {"undecodable", [](PIActionDescriptor d) { PSCheck(sPSActionDescriptor->PutString(d, kKeyName, "a\xFF")); }, true},
        {"missing", [](PIActionDescriptor) {}, false},
        {"integer", [](PIActionDescriptor d) { PSCheck(sPSActionDescriptor->PutInteger(d, kKeyName, 3)); }, false},
    };
    for (const Case& c : cases) {
        std::string read = "kept";
        // The read's own code is kept apart from the result of the run. The body does not pass it
        // to PSCheck, so the run must give 0 even where the read fails, and a nonzero run points
        // to the put step.
        int32_t getResult = 0;
        EXPECT_EQ(WithDescriptor([&](PIActionDescriptor descriptor) {
                      c.put(descriptor);
                      getResult = GetUTF8String(descriptor, kKeyName, read);
                  }),
                  0)
            << c.what;
        EXPECT_EQ(getResult == 0, c.succeeds) << c.what;
        // Holds for the successful case as well: undecodable text reads as empty, and appending
        // nothing leaves "kept" as it was.
        EXPECT_EQ(read, "kept") << c.what;
    }
}

TEST_F(PSActionsSharedHost, PutUTF8StringRefusesNull)
{
    // PutUTF8String returns its error as a value; PSCheck then carries it out of the body, and it
    // becomes the result of the run.
    EXPECT_EQ(WithDescriptor([](PIActionDescriptor d) { PSCheck(static_cast<OSErr>(PutUTF8String(d, kKeyName, nullptr))); }),
              -1);
}

TEST(PSActionsShared, HostVersionPacksItsThreeNumbers)
{
    struct Case {
        int32_t major, minor, fix;
        uint32_t expected;
    };
    // The value is major * 256 + minor * 16 + fix, so 12.0.1 gives 3072 + 1 = 3073. The parts are
    // added and not masked: 1.17.0 gives 256 + 272 = 528, where a bitwise OR would give 272, and a
    // fix of 300 passes through whole.
    const Case cases[] = {{12, 0, 1, 3073}, {11, 0, 0, 2816}, {1, 17, 0, 528}, {0, 0, 300, 300}};
    for (const Case& c : cases) {
        kvtest::TestHost host;
        host.App().versionMajor = c.major;
        host.App().versionMinor = c.minor;
        host.App().versionFix = c.fix;
        uint32_t version = 99;
        EXPECT_EQ(GetHostVersion(version), 0);
        EXPECT_EQ(version, c.expected) << c.major << "." << c.minor << "." << c.fix;
        EXPECT_EQ(host.Live(), kvtest::LiveCounts{});
    }
}

TEST(PSActionsShared, HostVersionReaderLeavesZeroOnEveryFailure)
{
    // The test host hands out string identifiers from a counter: "hostVersion" is the first.
    const DescriptorKeyID hostVersion = kvtest::StringIDMap::kFirstTypeID;
    // Wraps the numbers in an object under the version key, the shape the reader expects. The row
    // without a version object puts a plain integer under that same key, so it fails on the type
    // and not on a missing key.
    const auto object = [hostVersion](ActionItemList items) {
        return Answer({MakeObjectItem(hostVersion, typeObject, kClassNull, std::move(items))});
    };
    const auto major = MakeIntegerItem(kKeyVersionMajor, 12);
    const auto minor = MakeIntegerItem(kKeyVersionMinor, 0);
    const auto fix = MakeIntegerItem(kKeyVersionFix, 1);
    const auto failsWithZero = [] {
        // Starts at 99, so the zero must come from GetHostVersion. No partial version may remain,
        // even where the major number was read before the failure.
        uint32_t version = 99;
        EXPECT_NE(GetHostVersion(version), 0);
        EXPECT_EQ(version, 0u);
    };
    kvtest::CheckReaderTable({
        {"all present", {object({major, minor, fix})},
         [] {
             uint32_t version = 0;
             EXPECT_EQ(GetHostVersion(version), 0);
             EXPECT_EQ(version, 3073u);
         }},
        {"fix missing", {object({major, minor})}, failsWithZero},
        {"minor of the wrong type", {object({major, MakeStringItem(kKeyVersionMinor, "0"), fix})}, failsWithZero},
        {"no version object", {Answer({MakeIntegerItem(hostVersion, 12)})}, failsWithZero},
        {"get failed", {Failure(-25)}, failsWithZero},
    });
}

TEST(PSActionsShared, ElementsHostIsTestedOnTheNameCaseSensitively)
{
    const std::pair<const char*, bool> cases[] = {
        {"Adobe Photoshop Elements 10", true}, {"Elements", true}, {"PhotoshopElements", true},
        {"photoshop elements", false},         {"Photoshop", false}, {"", false},
    };
    // Any name that contains "Elements" with this capital counts, also with no space before it.
    // GetHostName appends to the caller's text, as the kept "host: " prefix shows.
    for (const auto& [name, expected] : cases) {
        kvtest::TestHost host;
        host.App().hostName = name;
        EXPECT_EQ(isHostPhotoshopElements(), expected) << name;
        std::string read = "host: ";
        EXPECT_EQ(GetHostName(read), 0);
        EXPECT_EQ(read, std::string("host: ") + name);
    }
    kvtest::TestHost host;
    host.App().hostName = "Photoshop Elements";
    // The host name would match, so false can only come from the failed read. The function has no
    // way to report an error, and its callers see an unreadable name as not Elements.
    host.ScriptGet(0, Failure(-25));
    EXPECT_FALSE(isHostPhotoshopElements()) << "a name that cannot be read";
}

TEST(PSActionsShared, AliasesOfFilesThatMayNotExistYet)
{
    const std::string folder = kvtest::MakeTempDir("alias");
    OwnedAlias alias;
    ASSERT_EQ(CreateAliasFromPath((folder + "/later.txt").c_str(), alias.handle), 0);
    ASSERT_NE(alias.handle, nullptr);
    // A failed lookup leaves this text alone, but a successful one replaces it, unlike GetHostName
    // and GetUTF8String, which append.
    std::string path = "old";
    EXPECT_EQ(GetPathFromAlias(alias.handle, path), -43) << "the file is not there yet";
    EXPECT_EQ(path, "old");
    // The alias made before the file existed is used again after this write, so it must resolve by
    // the path at the time of the lookup.
    kvtest::WriteFileText(folder + "/later.txt", "x");
    ASSERT_EQ(GetPathFromAlias(alias.handle, path), 0);
    EXPECT_EQ(path, folder + "/later.txt");
}

TEST(PSActionsShared, AliasOfAFileRightBelowTheRoot)
{
    OwnedAlias alias;
    EXPECT_EQ(CreateAliasFromPath("/kv-not-there", alias.handle), 0) << "the folder of \"/name\" is \"/\"";
    EXPECT_NE(alias.handle, nullptr);
}

TEST(PSActionsShared, AliasFailuresMakeNoHandle)
{
    const std::string folder = kvtest::MakeTempDir("alias");
    // Needed by the row below that uses this plain file as a folder; without it that path would be
    // just another missing folder.
    kvtest::WriteFileText(folder + "/file", "x");
    // Each way to fail has its own code: no slash to split at, a folder that does not exist, a
    // name that is not valid UTF-8, a file in the folder's place, and an empty name after the last
    // slash.
    const std::pair<std::string, int32_t> cases[] = {
        {"no-slash.txt", -1},
        {folder + "/missing/x.txt", -43},
        {folder + "/bad\xFF.txt", -148},
        {folder + "/file/x.txt", -120},
        {folder + "/", -50},
    };
    for (const auto& [path, expected] : cases) {
        OwnedAlias alias;
        EXPECT_EQ(CreateAliasFromPath(path.c_str(), alias.handle), expected) << path;
        EXPECT_EQ(alias.handle, nullptr) << path;
    }
    OwnedAlias alias;
    EXPECT_EQ(CreateAliasFromPath(nullptr, alias.handle), -1);
    std::string path;
    // A null alias gives a different code from the null path above, so callers cannot test for one
    // shared value.
    EXPECT_EQ(GetPathFromAlias(nullptr, path), -50);
}

TEST(PSActionsShared, RunJavaScriptPlaysNothingWithoutAnAlias)
{
    kvtest::TestHost host;
    // The name has no slash, so making the alias fails with -1, and that code is returned before
    // anything is played.
    EXPECT_EQ(RunJavaScript("no-folder.jsx"), -1);
    EXPECT_TRUE(host.Plays().empty());
    EXPECT_EQ(host.Live(), kvtest::LiveCounts{});
}

TEST(PSActionsShared, ARefusedSuiteAnswersMinusOneAndPlaysNothing)
{
    kvtest::TestHost host;
    host.RefuseSuite(kPSActionControlSuite);
    std::string name = "kept";
    EXPECT_EQ(GetHostName(name), -1);
    EXPECT_EQ(name, "kept");
    // The path lies in an existing folder, so the -1 comes from the refused suite and not from the
    // alias. The call list must be empty, which rules out Gets as well as Plays.
    EXPECT_EQ(RunJavaScript(ScriptPath().c_str()), -1);
    EXPECT_TRUE(host.Calls().empty());
    EXPECT_EQ(host.Live(), kvtest::LiveCounts{});
}

TEST(PSActionsShared, WithoutABasicSuiteMembersAnswerMinusOne)
{
    // No TestHost is built in this test, and that is the condition under test. The version is
    // still reset from 5 to 0, while a refused suite leaves the caller's name text alone.
    uint32_t version = 5;
    EXPECT_EQ(GetHostVersion(version), -1);
    EXPECT_EQ(version, 0u);
    EXPECT_FALSE(isHostPhotoshopElements());
}

TEST(PSActionsSweep, EveryMember)
{
    kvtest::RunMemberSweep();
}

// These rows do not pass through WithDocument, so no document is opened for them. The
// isHostPhotoshopElements row expects 0 for every injected failure, because that function turns
// errors into false and the row returns the bool as a number.
const bool kRegistered = kvtest::RegisterSweepRows({
    {"PutLayerID", nullptr,
     [] { return PSActionsRun([] { Auto_Ref r; PSCheck(static_cast<OSErr>(PutLayerID(r, 7))); }); }, {}, true},
    {"PutUTF8String and GetUTF8String", nullptr,
     [] {
         // Both helpers work on a descriptor their caller owns, so the row supplies one and uses
         // PSCheck to turn either helper's error into the row's result.
         return PSActionsRun([] {
             Auto_Desc d;
             std::string text;
             PSCheck(static_cast<OSErr>(PutUTF8String(d, kKeyName, "caf\xC3\xA9")));
             PSCheck(static_cast<OSErr>(GetUTF8String(d, kKeyName, text)));
         });
     },
     {}, true},
    {"GetHostName", nullptr, [] { std::string v; return GetHostName(v); }, {}, true},
    {"GetHostVersion", nullptr, [] { uint32_t v; return GetHostVersion(v); }, {}, true},
    {"isHostPhotoshopElements", nullptr, [] { return int32_t{isHostPhotoshopElements()}; },
     [](const kvtest::InjectedFailure&) { return 0; }, true},
    {"RunJavaScript", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
     [] { return RunJavaScript(ScriptPath().c_str()); }, {}, true},
});

} // namespace
