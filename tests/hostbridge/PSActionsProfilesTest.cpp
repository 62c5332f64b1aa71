/*
 * Tests two lookups of colour profiles: listing the installed RGB display profiles by description,
 * and extracting the working profile for an image mode from the host's colour-settings file. The
 * first part writes real profiles with Little CMS and compares the names returned. The second
 * builds settings files byte by byte, a limit word and a table of tagged offsets followed by
 * profile blocks, stores them where the host version says they belong, and reads them back.
 * Damaged files must give no data and a size of 0.
 */
#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "support/TestFiles.h"
#include "hostbridge/PSActionsProfiles.h"
#include "hosttest/TestHostFixture.h"
#include "platform/BigEndian.h"
#include "platform/SpecialFolders.h"
#include "shared/LumakFileUtils.h"

namespace {

// ---- Installed profiles ----

struct ProfileSpec {
    const char* file;
    // The name by which the listing reports the profile; the "KV " prefix lets OurNames find it.
    const char* description;
    cmsProfileClassSignature deviceClass;
    // Chooses a gray profile instead of sRGB, to test the filter on colour space apart from the
    // one on device class.
    bool gray;
};

// Writes one profile to the path, creating the folders it needs. The ASSERT leaves only this
// function, so a caller carries on after a failure.
void WriteProfile(const std::string& path, const ProfileSpec& spec)
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = spec.gray ? cmsCreateGrayProfile(cmsD50_xyY(), gamma) : cmsCreate_sRGBProfile();
    // The curve can go at once because Little CMS keeps its own copy in the profile.
    cmsFreeToneCurve(gamma);
    ASSERT_NE(profile, nullptr);
    // Overrides the class the profile was created with, which is how an sRGB profile can pose as a
    // printer or input profile.
    cmsSetDeviceClass(profile, spec.deviceClass);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", spec.description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    // Writing the tag copied the text, so the original is freed here.
    cmsMLUfree(description);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
    cmsCloseProfile(profile);
}

// Uses EXPECT because a googletest ASSERT cannot be used in a function that returns a value.
std::string UserProfileFolder()
{
    std::string dataHome;
    EXPECT_TRUE(plat::UserFolderPath(plat::kApplicationSupportFolder, dataHome));
    return dataHome + "/icc";
}

// The names the test put there, in the order listed; profiles of the system are left out.
std::vector<std::string> OurNames(const std::list<std::string>& names)
{
    std::vector<std::string> ours;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    for (const std::string& name : names)
        if (name.rfind("KV ", 0) == 0)
            ours.push_back(name);
    return ours;
}

// Eight files are written and four names expected. The gray, printer and input profiles fail on
// colour space or class, and the text file is no profile at all. The nested folder and the one
// under the home directory must both be searched.
TEST(PSActionsProfiles, ListsRGBDisplayProfilesOnly)
{
    const std::string folder = UserProfileFolder();
    const std::string dotColor = std::string(std::getenv("HOME")) + "/.color/icc";
    // B is written before A, yet A has to be listed first, so the order does not follow creation.
    WriteProfile(folder + "/b-display.icc", {nullptr, "KV Display B", cmsSigDisplayClass, false});
    WriteProfile(folder + "/a-display.icc", {nullptr, "KV Display A", cmsSigDisplayClass, false});
    WriteProfile(folder + "/gray.icc", {nullptr, "KV Gray Display", cmsSigDisplayClass, true});
    WriteProfile(folder + "/printer.icc", {nullptr, "KV RGB Printer", cmsSigOutputClass, false});
    WriteProfile(folder + "/input.icc", {nullptr, "KV RGB Input", cmsSigInputClass, false});
    WriteProfile(folder + "/nested/c-display.icc", {nullptr, "KV Display C", cmsSigDisplayClass, false});
    WriteProfile(dotColor + "/home.icc", {nullptr, "KV Home Display", cmsSigDisplayClass, false});
    kvtest::WriteFileText(folder + "/notes.icc", "not a profile");

    // The entry already in the list must stay in front: names are appended, not replaced.
    std::list<std::string> names{"kept"};
    EXPECT_EQ(GetICCProfileList(names), 0);
    EXPECT_EQ(names.front(), "kept");
    const std::vector<std::string> once{"KV Display A", "KV Display B", "KV Display C", "KV Home Display"};
    EXPECT_EQ(OurNames(names), once);

    // A second call appends the same four names again, so a caller who refreshes a list has to
    // clear it first.
    EXPECT_EQ(GetICCProfileList(names), 0);
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(OurNames(names), twice);
    // Removes both folders whole, so these profiles cannot turn up in later tests.
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(dotColor);
}

// ---- The host's colour-settings file ----

constexpr size_t kTableEnd = 1024;
// The default for the file's first word. Block offsets have to lie below it; an offset equal to it
// is refused.
constexpr int32_t kLimit = 1 << 20;

// One table entry of eight bytes: a tag, then the offset of its block counted from the start of
// the file. The offset is signed so that a test can write a negative one.
struct SettingsEntry {
    uint32_t tag;
    int32_t blockOffset;
};

// A file whose table holds the entries from byte 4 on and whose bytes from `kTableEnd` on are
// `tail`.
std::vector<uint8_t> SettingsFile(const std::vector<SettingsEntry>& entries, const std::vector<uint8_t>& tail,
                                  int32_t limit = kLimit)
{
    std::vector<uint8_t> bytes;
    plat::AppendBigEndian32(bytes, static_cast<uint32_t>(limit));
    for (const SettingsEntry& entry : entries) {
        plat::AppendBigEndian32(bytes, entry.tag);
        plat::AppendBigEndian32(bytes, static_cast<uint32_t>(entry.blockOffset));
    }
    // Pads the table with zeros so that the tail starts exactly at byte 1024. The limit word and
    // the entries must fit before it, which allows 127 entries: 4 + 127 * 8 = 1020.
    bytes.resize(kTableEnd, 0);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// A block: eight bytes before the profile, then the profile of `size` bytes (its first word the
// size field, declared as `declared`), of which `present` are in the file.
std::vector<uint8_t> Block(int32_t declared, size_t present, uint8_t fill)
{
    std::vector<uint8_t> bytes(8, 0xEE);
    plat::AppendBigEndian32(bytes, static_cast<uint32_t>(declared));
    // Counts from 4 because the size field is part of the profile. Block(400, 399, 0) thus
    // declares 400 bytes but holds 399, after its eight leading bytes. Different fill values keep
    // two profiles distinguishable.
    for (size_t i = 4; i < present; ++i)
        bytes.push_back(static_cast<uint8_t>(fill + i));
    return bytes;
}

// Drops the eight leading bytes, leaving what the reader should return, size field included.
std::vector<uint8_t> ProfileOf(const std::vector<uint8_t>& block)
{
    return std::vector<uint8_t>(block.begin() + 8, block.end());
}

// Places a settings file where the code under test looks for it and reads profiles back through
// GetWorkingICCProfile.
class PSActionsWorkingProfile : public kvtest::TestHostFixture {
protected:
    static std::string SettingsPath()
    {
        std::string folder;
        EXPECT_TRUE(GetPhotoshopSettingsFolder(0xC01, folder)); // the test host answers 12.0.1
        return folder + "/Color Settings.csf";
    }

    void WriteSettings(const std::vector<uint8_t>& bytes)
    {
        const std::string path = SettingsPath();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(SaveToFile(path, bytes.data(), bytes.size()));
    }

    std::vector<uint8_t> Read(int mode, unsigned long& size)
    {
        // Starts from a wrong size so that a failing call has to set 0 itself.
        size = 99;
        // The caller owns the returned array; the array form of unique_ptr releases it with
        // delete[].
        std::unique_ptr<unsigned char[]> data(GetWorkingICCProfile(mode, size));
        if (!data)
            return {};
        return std::vector<uint8_t>(data.get(), data.get() + size);
    }
};

TEST_F(PSActionsWorkingProfile, ReadsTheProfileOfTheModesTag)
{
    const std::vector<uint8_t> gray = Block(200, 200, 1);
    const std::vector<uint8_t> rgb = Block(300, 300, 2);
    std::vector<uint8_t> tail = gray;
    tail.insert(tail.end(), rgb.begin(), rgb.end());
    const int32_t grayOffset = kTableEnd;
    // The gray block takes 8 + 200 bytes, so the RGB block starts at 1024 + 208 = 1232.
    const int32_t rgbOffset = kTableEnd + static_cast<int32_t>(gray.size());
    WriteSettings(SettingsFile({{PIFourCC("wGry"), grayOffset}, {PIFourCC("wRGB"), rgbOffset}}, tail));

    struct Case {
        int mode;
        std::vector<uint8_t> profile;
    };
    // Several modes share a tag: 3, 11 and 16 use wRGB, while 1, 10 and 17 use wGry. The other
    // four have no profile here and must give nothing, although the file is sound.
    const Case cases[] = {{3, ProfileOf(rgb)}, {11, ProfileOf(rgb)}, {16, ProfileOf(rgb)},
                          {1, ProfileOf(gray)}, {10, ProfileOf(gray)}, {17, ProfileOf(gray)},
                          {4, {}}, {13, {}}, {2, {}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        unsigned long size = 0;
        EXPECT_EQ(Read(c.mode, size), c.profile);
        EXPECT_EQ(size, c.profile.size());
    }
}

struct BadFileCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

// Each file breaks one rule, and some sit right on its edge: an offset equal to the limit, a size
// of 127 where an ICC header takes 128 bytes, and a declared size one byte longer than the data.
TEST_F(PSActionsWorkingProfile, RefusesFilesThatDoNotHoldTheProfile)
{
    const uint32_t rgb = PIFourCC("wRGB");
    const int32_t block = kTableEnd;
    const BadFileCase cases[] = {
        {"offset below its tag", SettingsFile({{rgb, 4}}, Block(200, 200, 0))},
        {"offset at the limit", SettingsFile({{rgb, block}}, Block(200, 200, 0), block)},
        {"negative offset", SettingsFile({{rgb, -8}}, Block(200, 200, 0))},
        {"tag missing", SettingsFile({{PIFourCC("wGry"), block}}, Block(200, 200, 0))},
        {"size of zero", SettingsFile({{rgb, block}}, Block(0, 200, 0))},
        {"size below its own field", SettingsFile({{rgb, block}}, Block(3, 200, 0))},
        {"size below a profile header", SettingsFile({{rgb, block}}, Block(127, 200, 0))},
        {"negative size", SettingsFile({{rgb, block}}, Block(INT32_MIN, 200, 0))},
        {"size past the end", SettingsFile({{rgb, block}}, Block(400, 399, 0))},
        {"offset past the end", SettingsFile({{rgb, block + 4096}}, Block(200, 200, 0))},
        {"table cut short", std::vector<uint8_t>{0, 0, 1, 0, 'w', 'G'}},
        {"empty file", {}},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.bytes);
        unsigned long size = 0;
        EXPECT_TRUE(Read(3, size).empty());
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(PSActionsWorkingProfile, FailsWithoutFileOrHostVersion)
{
    std::filesystem::remove(SettingsPath());
    unsigned long size = 0;
    EXPECT_TRUE(Read(3, size).empty()) << "no settings file";
    EXPECT_EQ(size, 0u);

    WriteSettings(SettingsFile({{PIFourCC("wRGB"), kTableEnd}}, Block(200, 200, 0)));
    // The file is valid now, so only the refused version can cause the failure. The scripted
    // answer serves a single read, which is why the last call succeeds.
    host.ScriptGet(0, {-25, std::nullopt});
    EXPECT_TRUE(Read(3, size).empty()) << "host version refused";
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Read(3, size).size(), 200u) << "the same file once the host answers";
}

} // namespace
