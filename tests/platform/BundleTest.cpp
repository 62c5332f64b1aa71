/*
 * Checks how Bundle opens a plugin folder, answers the values and paths from its Info.plist, and
 * picks localised strings. The helpers build real bundle folders in temporary directories, and the
 * fixtures pin the locale variables so that the machine's own settings do not choose the language.
 * LocalizedBundleTest opens one bundle with tables in three languages, and its tests look strings
 * up in it, partly under other locale variables. The remaining tests cover PreferredLanguages by
 * itself and the way from a code address back to the bundle that holds the module.
 */
#include "platform/Bundle.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "platform/MemoryBlock.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using plat::Bundle;
using plat::Plist;
using Strings = std::map<std::string, std::string>;

// Serves both Info.plist files and .strings tables, which are property lists alike. It can express
// string values only, so cases that need an integer, an array or broken XML spell out their text
// by hand.
std::string PlistText(const Strings& entries)
{
    Plist dictionary = Plist::dictionary();
    for (const auto& [key, value] : entries)
        dictionary.set(key, Plist::string(value));
    return plat::WritePlistXml(dictionary);
}

// A bundle folder "<name>.plugin" with the given Info.plist text and no localisations yet.
std::string MakeBundleFolder(const std::string& name, const std::string& infoText)
{
    std::string path = kvtest::MakeTempDir("bundles") + "/" + name + ".plugin";
    // Creates Contents on the way, which the Info.plist written next depends on.
    fs::create_directories(path + "/Contents/Resources");
    kvtest::WriteFileText(path + "/Contents/Info.plist", infoText);
    return path;
}

// May be called repeatedly for one localisation, because create_directories accepts a folder that
// is already there. Writing the same table again replaces its text, which TablesAreReadOnce uses.
void WriteTable(const std::string& bundle, const std::string& localization,
                const std::string& table, const std::string& text)
{
    std::string folder = bundle + "/Contents/Resources/" + localization + ".lproj";
    fs::create_directories(folder);
    kvtest::WriteFileText(folder + "/" + table + ".strings", text);
}

// Every test decides the language variables itself.
class BundleTest : public ::testing::Test {
protected:
    // The members are constructed before SetUp and live until the test body is over. Empty values
    // count as unset, so with the first three empty LANG alone decides, and it asks for English.
    kvtest::ScopedEnv language_{"LANGUAGE", ""};
    kvtest::ScopedEnv all_{"LC_ALL", ""};
    kvtest::ScopedEnv messages_{"LC_MESSAGES", ""};
    kvtest::ScopedEnv lang_{"LANG", "en_US.UTF-8"};
};

// A bundle with English, German and Canadian French tables, developed in English.
class LocalizedBundleTest : public BundleTest {
protected:
    void SetUp() override
    {
        path_ = MakeBundleFolder("Strings", PlistText({{"CFBundleIdentifier", "test.strings"},
                                                       {"CFBundleDevelopmentRegion", "en"}}));
        WriteTable(path_, "en", "Localizable", PlistText({{"hello", "Hello"}}));
        WriteTable(path_, "de", "Localizable", PlistText({{"hello", "Hallo"}}));
        WriteTable(path_, "fr_CA", "Localizable", PlistText({{"hello", "Allô"}}));
        WriteTable(path_, "en", "Other", PlistText({{"colour", "Colour"}}));
        // Two tables that cannot supply a string: this one breaks off in the middle of the XML,
        // and "Mixed" is well formed but holds an integer.
        WriteTable(path_, "en", "Broken", "<plist><dict><key>x</key>");
        WriteTable(path_, "en", "Mixed", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                         "<key>number</key><integer>3</integer></dict></plist>");
        bundle_ = Bundle::Open(path_);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // bundle_ without checking it.
        ASSERT_NE(bundle_, nullptr);
    }

    std::string path_;
    std::shared_ptr<Bundle> bundle_;
};

TEST_F(BundleTest, OpenReadsTheInfoDictionaryAndAnswersTheSameObjectForTheSameFolder)
{
    std::string path = MakeBundleFolder(
        "Probe", PlistText({{"CFBundleIdentifier", "test.probe"}, {"CFBundleExecutable", "Probe"}}));
    std::string error;
    std::shared_ptr<Bundle> bundle = Bundle::Open(path, &error);
    ASSERT_NE(bundle, nullptr) << error;
    // The bundle answers its path with symbolic links resolved, so the expected value has to be
    // made canonical as well.
    EXPECT_EQ(bundle->path(), fs::canonical(path).string());
    EXPECT_EQ(bundle->identifier(), "test.probe");
    EXPECT_EQ(bundle->infoValue("CFBundleExecutable").stringValue(), "Probe");
    EXPECT_TRUE(bundle->infoValue("Missing").isNull());
    EXPECT_EQ(bundle->resourcePath(), bundle->path() + "/Contents/Resources");
    // The path is composed from the executable's name alone: MakeBundleFolder creates no
    // Contents/Linux, so no such file exists.
    EXPECT_EQ(bundle->executablePath(), bundle->path() + "/Contents/Linux/Probe.so");
    // Another spelling of the same folder must give the identical object, since shared pointers
    // compare by address.
    EXPECT_EQ(Bundle::Open(path + "/Contents/.."), bundle);
    EXPECT_EQ(Bundle::WithIdentifier("test.probe"), bundle);
}

TEST_F(BundleTest, ExecutableNameThatLeavesTheFolderIsIgnored)
{
    // The name becomes part of a path below Contents/Linux, from where "../../elsewhere" would
    // climb to the bundle folder itself. Such a name costs the bundle its executable path but does
    // not keep it from opening.
    for (const char* name : {"../../elsewhere", "", ".hidden"}) {
        std::string path = MakeBundleFolder(
            "Exec", PlistText({{"CFBundleIdentifier", "test.exec"}, {"CFBundleExecutable", name}}));
        std::shared_ptr<Bundle> bundle = Bundle::Open(path);
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->executablePath(), "") << name;
    }
}

TEST_F(BundleTest, FoldersWithoutAUsableInfoDictionaryAreRefusedWithAReason)
{
    struct Case {
        const char* what;
        const char* infoText; // null: no Info.plist at all
    };
    const Case cases[] = {
        {"missing Info.plist", nullptr},
        {"corrupt Info.plist", "<plist><dict><key>CFBundleIdentifier</key>"},
        {"not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
        {"no identifier", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>"},
        {"identifier not a string", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                    "<key>CFBundleIdentifier</key><integer>1</integer>"
                                    "</dict></plist>"},
        {"empty identifier", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                             "<key>CFBundleIdentifier</key><string></string></dict></plist>"},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, so the missing-file case first
        // writes an empty Info.plist and then removes it.
        std::string path = MakeBundleFolder("Bad", c.infoText ? c.infoText : "");
        if (!c.infoText)
            fs::remove(path + "/Contents/Info.plist");
        std::string error;
        EXPECT_EQ(Bundle::Open(path, &error), nullptr) << c.what;
        EXPECT_NE(error.find("Info.plist"), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_EQ(Bundle::Open(kvtest::TestRoot() + "/no-such.plugin", &error), nullptr);
    // Here there is not even a folder, so the test asks only for some reason and leaves the
    // wording open.
    EXPECT_FALSE(error.empty());
}

TEST_F(BundleTest, TheLaterBundleWithAnIdentifierIsTheOneFound)
{
    const std::string info = PlistText({{"CFBundleIdentifier", "test.twice"}});
    // Both bundles are held until the end, so the lookup below has two live candidates and the
    // order of opening decides between them.
    std::shared_ptr<Bundle> first = Bundle::Open(MakeBundleFolder("First", info));
    std::shared_ptr<Bundle> second = Bundle::Open(MakeBundleFolder("Second", info));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Bundle::WithIdentifier("test.twice"), second);
    EXPECT_EQ(Bundle::WithIdentifier("test.nobody"), nullptr);
}

TEST_F(BundleTest, MainBundleIsWhatWasSet)
{
    // Holds only while nothing else in the process has set a main bundle, which is why the test
    // sets it back to null at the end.
    EXPECT_EQ(Bundle::Main(), nullptr);
    std::shared_ptr<Bundle> bundle =
        Bundle::Open(MakeBundleFolder("Main", PlistText({{"CFBundleIdentifier", "test.main"}})));
    Bundle::SetMain(bundle);
    EXPECT_EQ(Bundle::Main(), bundle);
    Bundle::SetMain(nullptr);
}

TEST_F(LocalizedBundleTest, LocalizationsAreTheLprojFoldersSorted)
{
    // A plain file with the right suffix and a folder without it; neither may be listed.
    kvtest::WriteFileText(path_ + "/Contents/Resources/file.lproj", "not a folder");
    fs::create_directories(path_ + "/Contents/Resources/images");
    EXPECT_EQ(bundle_->localizations(), (std::vector<std::string>{"de", "en", "fr_CA"}));
}

TEST_F(LocalizedBundleTest, MissingEntriesAnswerTheDefaultElseTheKey)
{
    struct Case {
        const char* key;
        const char* defaultValue;
        const char* table;
        const char* expected;
    };
    // An empty table name means "Localizable", and an empty default means that the key itself is
    // answered. A missing or broken table and a value that is no string behave like a missing key.
    // The last row would reach an existing file if its table name were simply joined to en.lproj,
    // yet it too yields the key.
    const Case cases[] = {
        {"hello", "", "", "Hello"},
        {"hello", "ignored", "Localizable", "Hello"},
        {"colour", "", "Other", "Colour"},
        {"absent", "", "", "absent"},
        {"absent", "Fallback", "", "Fallback"},
        {"hello", "", "NoSuchTable", "hello"},
        {"x", "", "Broken", "x"},
        {"number", "", "Mixed", "number"},
        {"hello", "", "../en.lproj/Localizable", "hello"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bundle_->localizedString(c.key, c.defaultValue, c.table), c.expected)
            << c.key << " in " << c.table;
}

TEST_F(LocalizedBundleTest, LanguageFollowsTheUsersLocaleVariables)
{
    struct Case {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        const char* chosen;
    };
    // LANGUAGE is asked first, then LC_ALL, LC_MESSAGES and LANG in that order. "it::de_AT" finds
    // no Italian, passes over the empty entry and reaches "de" by dropping the territory. "fr_FR"
    // shortens to "fr", which does not match "fr_CA", so the development region "en" is used. The
    // locale "C" switches LANGUAGE off.
    const Case cases[] = {
        {"", "", "", "de_CH.UTF-8", "de"},
        {"", "", "", "fr_CA.UTF-8@euro", "fr_CA"},
        {"", "", "", "fr_FR.UTF-8", "en"},
        {"", "", "", "", "en"},
        {"fr_CA:de", "", "", "en_US.UTF-8", "fr_CA"},
        {"it::de_AT", "", "", "en_US.UTF-8", "de"},
        {"de", "", "", "C", "en"},
        {"", "de_DE.UTF-8", "fr_CA", "fr_CA", "de"},
        {"", "", "fr_CA", "de_DE", "fr_CA"},
    };
    for (const Case& c : cases) {
        // These override the fixture's values for one row. The bundle stays the same throughout,
        // so the choice has to be worked out afresh and not remembered from the row before.
        kvtest::ScopedEnv language("LANGUAGE", c.language);
        kvtest::ScopedEnv all("LC_ALL", c.all);
        kvtest::ScopedEnv messages("LC_MESSAGES", c.messages);
        kvtest::ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(bundle_->chosenLocalization(), c.chosen)
            << c.language << "|" << c.all << "|" << c.messages << "|" << c.lang;
    }
}

TEST_F(LocalizedBundleTest, TablesComeFromTheChosenLanguageElseTheDevelopmentRegion)
{
    kvtest::ScopedEnv lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(bundle_->localizedString("hello", "", ""), "Hallo");
    // There is no German "Other" table, so the fallback works for a single table even though
    // German is the chosen language.
    EXPECT_EQ(bundle_->localizedString("colour", "", "Other"), "Colour");
}

TEST_F(LocalizedBundleTest, TablesAreReadOnce)
{
    // This first lookup is what loads the table. Without it the changed file below would be the
    // first one read, and the last expectation would fail.
    EXPECT_EQ(bundle_->localizedString("hello", "", ""), "Hello");
    WriteTable(path_, "en", "Localizable", PlistText({{"hello", "Changed"}}));
    EXPECT_EQ(bundle_->localizedString("hello", "", ""), "Hello");
}

TEST(PreferredLanguagesTest, LocaleNamesGiveTheLanguageWithAndWithoutTerritory)
{
    // This test has no fixture, so it must clear these two itself; either would take precedence
    // over the LANG of each row.
    kvtest::ScopedEnv all("LC_ALL", "");
    kvtest::ScopedEnv messages("LC_MESSAGES", "");
    struct Case {
        const char* language;
        const char* lang;
        std::vector<std::string> expected;
    };
    // The codeset and the modifier are cut off, then the name is given with and without its
    // territory: "de_CH.UTF-8@euro" becomes "de_CH", "de". In the third row the LANGUAGE entries
    // come before those of LANG, and both the empty entry and "C" add nothing. A C or POSIX
    // locale, or none, gives an empty list whatever LANGUAGE says.
    const Case cases[] = {
        {"", "de_CH.UTF-8@euro", {"de_CH", "de"}},
        {"", "sr@latin", {"sr"}},
        {"fr_CA::de:C", "en_US.UTF-8", {"fr_CA", "fr", "de", "en_US", "en"}},
        {"de", "C", {}},
        {"de", "POSIX", {}},
        {"de", "C.UTF-8", {}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        kvtest::ScopedEnv language("LANGUAGE", c.language);
        kvtest::ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(plat::PreferredLanguages(), c.expected) << c.language << "|" << c.lang;
    }
}

TEST(BundlePathOfModuleTest, OnlyAModuleInsideABundleHasABundlePath)
{
    const void* platformFunction = reinterpret_cast<const void*>(&plat::NewBlock);
    EXPECT_EQ(Bundle::BundlePathOfModuleContaining(platformFunction), "");
    EXPECT_EQ(Bundle::BundlePathOfModuleContaining(nullptr), "");

    // A copy of the platform library placed as a bundle's executable.
    Dl_info library{};
    // Finds the file that the running platform code was loaded from. This needs the platform to be
    // a shared library: linked statically, the address would lead to the test program, which
    // dlopen does not load.
    ASSERT_NE(dladdr(platformFunction, &library), 0);
    std::string bundle = kvtest::MakeTempDir("modules") + "/Probe.plugin";
    fs::create_directories(bundle + "/Contents/Linux");
    // A real copy and not a link, because the loader recognises a file it has already loaded and
    // would hand back the existing module.
    fs::copy_file(library.dli_fname, bundle + "/Contents/Linux/Probe.so");
    void* module = dlopen((bundle + "/Contents/Linux/Probe.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    // The mangled name of plat::NewBlock(unsigned long, bool). It has to be changed along with the
    // function's signature, or dlsym finds nothing.
    const void* inBundle = dlsym(module, "_ZN4plat8NewBlockEmb");
    ASSERT_NE(inBundle, nullptr);
    // Different addresses prove that a second instance was loaded; otherwise the next check would
    // be asking about the original library.
    EXPECT_NE(inBundle, platformFunction);
    EXPECT_EQ(Bundle::BundlePathOfModuleContaining(inBundle), bundle);
    // Only now, because the address can be traced to its module only while that is loaded.
    dlclose(module);
}

} // namespace
