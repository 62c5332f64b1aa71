// Every text key the sources look up has a text in each built bundle that looks it up: a missing
// one would show the raw key to the user. Keys are quoted in the code, with or without their
// parentheses (the conduit's lookup adds them); keys formed at run time are left out.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/Bundle.h"
#include "support/TestFiles.h"

namespace {

// The folders whose lookups read one table of one kind of bundle, and every build of that bundle.
struct Lookups {
    std::vector<const char*> folders;
    const char* table;
    std::vector<const char*> bundles;
};

const std::vector<Lookups>& AllLookups()
{
    static const std::vector<Lookups> lookups = {
        {{"shared", "engine", "launch", "dialog", "photoshop", "aperture/filter"},
         "KVLocalizable",
         {KV_FILTER_BUNDLE, KV_APERTURE_FILTER_BUNDLE}},
        {{"automation"}, "KVLocalizable", {KV_AUTOMATION_BUNDLE, KV_APERTURE_AUTOMATION_BUNDLE}},
        {{"conduit"}, "Localizable", {KV_PALETTE_BUNDLE}},
    };
    return lookups;
}

bool IsSource(const std::filesystem::path& file)
{
    static const std::set<std::string> kinds = {".cpp", ".h", ".r", ".plist", ".ui"};
    return kinds.count(file.extension().string()) != 0;
}

// Every quoted key of the folder's sources, in its parenthesised form.
std::set<std::string> KeysIn(const std::string& folder)
{
    static const std::regex quotedKey("\"\\(?(STR_[A-Z0-9_]+)\\)?\"");
    std::set<std::string> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(KV_SOURCE_DIR) + "/" + folder)) {
        if (!entry.is_regular_file() || !IsSource(entry.path()))
            continue;
        const std::string text = kvtest::ReadFileText(entry.path().string());
        for (std::sregex_iterator match(text.begin(), text.end(), quotedKey), end; match != end; ++match)
            keys.insert("(" + (*match)[1].str() + ")");
    }
    return keys;
}

TEST(StringKeysTest, EveryKeyTheSourcesLookUpHasATextInEveryBundleThatLooksItUp)
{
    for (const Lookups& lookups : AllLookups()) {
        std::set<std::string> keys;
        for (const char* folder : lookups.folders)
            keys.merge(KeysIn(folder));
        EXPECT_FALSE(keys.empty()) << lookups.folders.front() << ": no key found; has the lookup changed?";
        for (const char* path : lookups.bundles) {
            std::string error;
            const std::shared_ptr<plat::Bundle> bundle = plat::Bundle::Open(path, &error);
            ASSERT_NE(bundle, nullptr) << path << ": " << error;
            // A key without a text answers itself.
            for (const std::string& key : keys)
                EXPECT_NE(bundle->localizedString(key, "", lookups.table), key) << key << " has no text in " << path;
        }
    }
}

} // namespace
