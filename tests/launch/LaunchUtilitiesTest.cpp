// The launch's small utilities: selector names, the host version, hiding and showing the host's
// windows, the host's signature and the preset path a recorded action carries.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launch/InterpretSelector.h"
#include "launch/LumakFilterPluginUtilities.h"
#include "launch/LumakPhotoshopUtils.h"
#include "platform/Bundle.h"
#include "platform/HostApplication.h"
#include "pluginapi/PIPropertySuite.h"
#include "pluginapi/PIResultCodes.h"
#include "support/TestFiles.h"

namespace {

// Calls the launch helpers directly and compares their results, and what they leave in their
// output arguments, with fixed expectations. Much of what the helpers read is process-wide: the
// process signature, the main bundle, the shared window list and the list of closed windows. The
// tests that touch this state set it first and empty it again at the end, so that nothing carries
// over into the next one. Host versions come on two scales: decimal weights for version texts and
// packed bit fields for the editor's property. The window tests use numbers of the packed kind,
// where 12.0.0 is 3072.
TEST(InterpretSelectorTest, NamesTheSixSelectorsAndNothingElse)
{
    // The values 6 and -1 lie just outside the known range 0 to 5 on either side, so both ends of
    // the range are checked.
    const std::vector<std::pair<int16_t, std::string>> cases = {
        {0, "About"},    {1, "Parameters"}, {2, "Prepare"},           {3, "Start"},
        {4, "Continue"}, {5, "Finish"},     {6, "UNKNOWN SELECTOR"}, {-1, "UNKNOWN SELECTOR"}};
    for (const auto& [selector, name] : cases)
        EXPECT_EQ(InterpretSelector(selector), name) << selector;
}

TEST(HostVersionTest, ComponentsAreWeightedHundredTenOne)
{
    // "3.0.2" gives 3*100 + 0*10 + 2 = 302, and components that are absent count as 0, so "12"
    // gives 1200. A fourth component is ignored. A component contributes only its leading digits:
    // "x.5" has none in its first and gives 50, while "4b.1" reads as 4.1 and gives 410.
    const std::vector<std::pair<std::string, unsigned>> cases = {
        {"3.0.2", 302}, {"2.1", 210},   {"12", 1200},     {"31.0.0", 3100},
        {"1.2.3.4", 123}, {"", 0},      {"x.5", 50},       {"4b.1", 410}};
    for (const auto& [text, version] : cases)
        EXPECT_EQ(LumakFilterPluginUtilities::ParseHostVersion(text), version) << text;
}

// The image editor's version property, answered by a host whose property procedure the test sets.
constexpr int16_t kUndefinedProperty = -30901;
// The property procedure is a plain function pointer without a context argument, so a test hands
// it its answer through these file-level variables.
intptr_t sVersionProperty = 0;
// Returned for every call, whatever was asked; a test that changes it must set it back to 0, or
// later reads fail as well.
int16_t sPropertyResult = 0;
// Writes the value only for the exact signature, key and index of the version property. For any
// other request the caller's variable stays as it was, so a wrong key would show up as a wrong
// version.
OSErr AnswerVersion(PIFourCharCode signature, PIFourCharCode key, int32_t index, intptr_t* simple, Handle*)
{
    if (signature == PIFourCC("8BIM") && key == PIFourCC("vers") && index == 0)
        *simple = sVersionProperty;
    return sPropertyResult;
}

// The property holds major, minor and fix in 8-bit steps, and the result holds them in 4-bit
// steps: 11.0.2 becomes 11*256 + 0*16 + 2 = 2818. The fields are joined with OR, not added. For
// 11.16.0 the minor becomes 0x100, a bit that 0xB00 already has, so the result is 0xB00, the same
// as for 11.0.0; a sum would give 0xC00.
TEST(HostVersionTest, TheEditorsVersionPropertyIsPackedIntoTwelveBits)
{
    struct Row {
        uint32_t major, minor, fix;
        unsigned packed;
    };
    // A minor or fix above 15 overlaps the next field, as the version numbers always have.
    const Row rows[] = {{11, 0, 2, 2818}, {12, 0, 0, 3072}, {12, 0, 1, 3073}, {11, 16, 0, 0xB00 | 0x100}, {12, 1, 17, 0xC00 | 0x10 | 17}};
    PropertyProcs procs{kCurrentPropertyProcsVersion, kCurrentPropertyProcsCount, AnswerVersion, nullptr};
    FilterRecord record{};
    record.propertyProcs = &procs;
    for (const Row& row : rows) {
        sVersionProperty = static_cast<intptr_t>((row.major << 16) | (row.minor << 8) | row.fix);
        // Starts from a value that no row expects, so a version left unwritten cannot pass.
        unsigned version = 7;
        EXPECT_EQ(LumakFilterPluginUtilities::GetHostVersion(&record, version), 0);
        EXPECT_EQ(version, row.packed) << row.major << "." << row.minor << "." << row.fix;
    }

    // The procedure's result comes back as a 16-bit code.
    sPropertyResult = kUndefinedProperty;
    // Set to 7 again, so the 0 expected below shows that the caller's value is overwritten even
    // when the read reports an error.
    unsigned version = 7;
    sVersionProperty = 0;
    EXPECT_EQ(LumakFilterPluginUtilities::GetHostVersion(&record, version), kUndefinedProperty);
    EXPECT_EQ(version, 0u);
    sPropertyResult = 0;

    // Without the procedures nothing is read.
    procs.getPropertyProc = nullptr;
    // The next calls take away one link at a time: first the procedure, then the table that holds
    // it, then the record itself. Each gives -1 instead of following a null pointer, and the
    // version stays 0.
    EXPECT_EQ(LumakFilterPluginUtilities::GetHostVersion(&record, version), -1);
    EXPECT_EQ(version, 0u);
    record.propertyProcs = nullptr;
    EXPECT_EQ(LumakFilterPluginUtilities::GetHostVersion(&record, version), -1);
    EXPECT_EQ(LumakFilterPluginUtilities::GetHostVersion(nullptr, version), -1);
    EXPECT_EQ(version, 0u);
}

// Covers a process without a main bundle, one whose version entry has the wrong type, and one with
// a usable text.
TEST(HostVersionTest, TheMainBundleMustHaveAVersionText)
{
    const std::string folder = kvtest::MakeTempDir("host");
    // Writes the smallest bundle that serves here, an Info.plist with an identifier and the given
    // entries, and opens it. The name goes into both the folder and the identifier, so the two
    // hosts stay distinct.
    const auto hostWith = [&](const std::string& name, const std::string& entries) {
        const std::string bundle = folder + "/" + name + ".app";
        std::filesystem::create_directories(bundle + "/Contents");
        kvtest::WriteFileText(bundle + "/Contents/Info.plist",
                              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                  "<key>CFBundleIdentifier</key><string>com.lumakworks.test." +
                                  name + "</string>" + entries +
                                  "</dict></plist>");
        return plat::Bundle::Open(bundle);
    };
    unsigned version = 7;
    plat::Bundle::SetMain(nullptr);
    EXPECT_EQ(LumakFilterPluginUtilities::GetBundleHostVersion(nullptr, version), -1);
    EXPECT_EQ(version, 0u);

    // An integer entry is refused although its value would make a plausible version, because only
    // a string counts as a version text.
    plat::Bundle::SetMain(hostWith("Number", "<key>CFBundleVersion</key><integer>12</integer>"));
    EXPECT_EQ(LumakFilterPluginUtilities::GetBundleHostVersion(nullptr, version), -1);

    plat::Bundle::SetMain(hostWith("Text", "<key>CFBundleVersion</key><string>12.0.1</string>"));
    EXPECT_EQ(LumakFilterPluginUtilities::GetBundleHostVersion(nullptr, version), 0);
    // The text is weighted like the ones above: 12*100 + 0*10 + 1 = 1201. This is not the packed
    // scale, on which 12.0.1 is 3073.
    EXPECT_EQ(version, 1201u);
    plat::Bundle::SetMain(nullptr);
}

// Works on the shared window list, so it clears that list both before and after a test.
class HostWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Any signature other than the Elements one would do, since that is the one the helper is
        // shown to leave alone.
        plat::SetProcessSignature(PIFourCC("lmWk"));
        windows.Clear();
        // Front to back: a palette, the main window, a document window, a hidden one, a panel.
        windows.Add({10, true, plat::kFloatingWindowLevel});
        windows.Add({11, true, plat::kNormalWindowLevel});
        windows.Add({12, true, plat::kNormalWindowLevel});
        windows.Add({13, false, plat::kNormalWindowLevel});
        windows.Add({14, true, plat::kFloatingWindowLevel});
        // The main window is deliberately not the frontmost one, so that bringing it to the top
        // can be told from merely restoring the old order.
        windows.SetMainWindow(11);
    }
    void TearDown() override
    {
        windows.Clear();
        // The list is static, so ids remembered by a test that hides without showing again would
        // otherwise reach the next test.
        LumakPhotoshopUtils::sClosedHostNSWindows.clear();
        plat::SetProcessSignature(std::nullopt);
    }

    // Lists all windows from front to back, hidden ones included, whereas Visible leaves those
    // out.
    std::vector<plat::HostWindowID> Order() const
    {
        std::vector<plat::HostWindowID> order;
        for (const auto& window : windows.OrderedWindows())
            order.push_back(window.id);
        return order;
    }
    std::vector<plat::HostWindowID> Visible() const
    {
        std::vector<plat::HostWindowID> visible;
        for (const auto& window : windows.OrderedWindows())
            if (window.visible)
                visible.push_back(window.id);
        return visible;
    }

    plat::HostWindows& windows = plat::HostWindows::Shared();
};

TEST_F(HostWindowsTest, HiddenWindowsComeBackInTheirOrderWithTheMainWindowOnTop)
{
    LumakPhotoshopUtils::showHideHostWindows(false, 3072);
    EXPECT_TRUE(Visible().empty());
    // The ids are remembered from back to front, with the main window moved to the end. Window 13
    // was hidden already and is not listed, so showing the windows again will not reveal it.
    EXPECT_EQ(LumakPhotoshopUtils::sClosedHostNSWindows,
              (std::list<plat::HostWindowID>{14, 12, 10, 11}));

    LumakPhotoshopUtils::showHideHostWindows(true, 3072);
    // Bringing each remembered window to the front in list order, 14, 12, 10 and then 11, rebuilds
    // the stack from the back. The last one shown ends on top, and 13, never touched, falls to the
    // bottom.
    EXPECT_EQ(Order(), (std::vector<plat::HostWindowID>{11, 10, 12, 14, 13}));
    EXPECT_EQ(Visible(), (std::vector<plat::HostWindowID>{11, 10, 12, 14}));
    EXPECT_EQ(windows.KeyWindow(), 11u);
    EXPECT_TRUE(LumakPhotoshopUtils::sClosedHostNSWindows.empty());
}

TEST_F(HostWindowsTest, WithoutAVisibleMainWindowTheLastNormalWindowBecomesKey)
{
    // With the main window hidden beforehand, the last place in the list holds 0 instead of an id.
    windows.OrderOut(11);
    LumakPhotoshopUtils::showHideHostWindows(false, 4000);
    EXPECT_EQ(LumakPhotoshopUtils::sClosedHostNSWindows.back(), 0u) << "no main window to remember";
    windows.Remove(14);  // the host closed it meanwhile
    LumakPhotoshopUtils::showHideHostWindows(true, 4000);
    // Window 14 no longer exists and is skipped. Of the remaining two, 10 floats and cannot be
    // chosen, so 12 is the last normal window: it becomes key and moves ahead of 10. Window 11 was
    // hidden before the call and stays hidden.
    EXPECT_EQ(Visible(), (std::vector<plat::HostWindowID>{12, 10}));
    EXPECT_EQ(windows.KeyWindow(), 12u);
}

TEST_F(HostWindowsTest, OlderHostsAndTheElementsHostAreLeftAlone)
{
    const std::vector<plat::HostWindowID> before = Visible();
    // One below 3072, the packed 12.0.0, which is enough for hiding in the first window test.
    LumakPhotoshopUtils::showHideHostWindows(false, 3071);
    EXPECT_EQ(Visible(), before);
    plat::SetProcessSignature(PIFourCC("8ELE"));
    EXPECT_EQ(LumakPhotoshopUtils::getHostType(), 3);
    // The version is high enough here, so only the host type keeps the windows in place.
    LumakPhotoshopUtils::showHideHostWindows(false, 5000);
    EXPECT_EQ(Visible(), before);
}

TEST(HostSignatureTest, TheSignatureIsALengthPrefixedText)
{
    // Both buffers start with a non-zero first byte, so the zero lengths expected below must have
    // been written by the call. Eight bytes leave room for the length and the four signature
    // characters.
    unsigned char signature[8] = {9, 9, 9, 9, 9};
    unsigned char name[4] = {7};
    plat::SetProcessSignature(std::nullopt);
    EXPECT_EQ(LumakPhotoshopUtils::getProcessName(signature, name), 0);
    EXPECT_EQ(signature[0], 0);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(LumakPhotoshopUtils::getHostType(), 1);

    plat::SetProcessSignature(PIFourCC("8BIM"));
    // The name buffer is optional, and the return value equals the length byte in front of the
    // text.
    EXPECT_EQ(LumakPhotoshopUtils::getProcessName(signature, nullptr), 4);
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, the 8 and the B would become part of the escape. The explicit count of 5 covers
    // the length byte and four characters, as the text needs no terminator.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(signature), 5), std::string("\x04" "8BIM"));
    EXPECT_EQ(LumakPhotoshopUtils::getHostType(), 1);
    plat::SetProcessSignature(std::nullopt);
}

// Only the sign of the result is checked. The second pair is decided at its second character,
// where B comes before E.
TEST(HostSignatureTest, CompareStringsTellsEqualTextsApart)
{
    const auto compare = [](const char* a, const char* b) {
        return LumakPhotoshopUtils::compareStrings(reinterpret_cast<const unsigned char*>(a),
                                                   reinterpret_cast<const unsigned char*>(b));
    };
    EXPECT_EQ(compare("8BIM", "8BIM"), 0);
    EXPECT_LT(compare("8BIM", "8ELE"), 0);
    EXPECT_GT(compare("b", "a"), 0);
}

TEST(PresetPathTest, PathTextsNameFilesOrAreRefused)
{
    // The slash and 1023 letters make 1024 characters, which is already refused.
    const std::string tooLong = "/" + std::string(1023, 'a');
    // A file URL may name no host or localhost; other hosts and other schemes are refused. Percent
    // escapes are also checked in plain paths, so an incomplete or non-hex escape fails there too.
    // An escaped NUL is refused, since it would end the path early for C file calls, and so is a
    // text that leaves no path at all.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"/presets/Soft.kvp", "/presets/Soft.kvp"},
        {"file:///presets/Soft%20Focus.kvp", "/presets/Soft Focus.kvp"},
        {"file://localhost/presets/a.kvp", "/presets/a.kvp"},
        {"relative/a.kvp", "relative/a.kvp"},
        {"http://example.invalid/a.kvp", nullptr},
        {"file://elsewhere/a.kvp", nullptr},
        {"/presets/bad%2", nullptr},
        {"/presets/bad%zz", nullptr},
        {"/presets/nul%00.kvp", nullptr},
        {"file://", nullptr},
        {"", nullptr},
        {tooLong, nullptr}};
    for (const auto& [text, expected] : cases) {
        // The function appends to the caller's string, so the text already there must survive,
        // followed by the path on success and by nothing on refusal.
        std::string path = "kept:";
        const bool found = LumakPhotoshopUtils::PresetPathFromURLText(text, path);
        EXPECT_EQ(found, expected != nullptr) << text;
        EXPECT_EQ(path, std::string("kept:") + (expected ? expected : "")) << text;
    }
}

TEST(PresetPathTest, NothingToReadGivesNoPath)
{
    std::string path;
    EXPECT_EQ(LumakPhotoshopUtils::GetPresetPath(nullptr, path), LumakRecordedPath::None);
    EXPECT_EQ(LumakPhotoshopUtils::GetPresetPathFilter(nullptr, path), LumakRecordedPath::None);
    // A zeroed record has no descriptor parameters, so there is no recorded action to read from.
    FilterRecord record{};
    EXPECT_EQ(LumakPhotoshopUtils::GetPresetPathFilter(&record, path), LumakRecordedPath::None);
    EXPECT_EQ(LumakPhotoshopUtils::GetPresetPathActionsPluginMessage(nullptr, path),
              LumakRecordedPath::None);
    EXPECT_TRUE(path.empty());
}

} // namespace
