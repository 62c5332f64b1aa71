/*
 * Builds the bundle's folder tree on disk, with an Info.plist and one .strings file per table, and
 * then opens it through plat::Bundle, which hands back a shared pointer.
 */
#pragma once
// A tiny bundle with string tables, written into a temporary folder and opened, for the tests of
// the localised-text lookups.

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "support/TestFiles.h"

namespace kvtest {

// table name -> (key -> text)
using StringTables = std::map<std::string, std::map<std::string, std::string>>;

// Throws when the bundle does not open, so callers can use the result without a null check.
inline std::shared_ptr<plat::Bundle> MakeStringTableBundle(const std::string& identifier,
                                                           const StringTables& tables)
{
    const std::string bundle = MakeTempDir("bundle") + "/Strings.bundle";
    const std::string language = bundle + "/Contents/Resources/en.lproj";
    // Creates Contents on the way, which the Info.plist needs as well.
    std::filesystem::create_directories(language);

    plat::Plist info = plat::Plist::dictionary();
    info.set("CFBundleIdentifier", plat::Plist::string(identifier));
    // Has to match the en.lproj folder, the only language written.
    info.set("CFBundleDevelopmentRegion", plat::Plist::string("en"));
    WriteFileText(bundle + "/Contents/Info.plist", plat::WritePlistXml(info));

    for (const auto& [table, entries] : tables) {
        plat::Plist strings = plat::Plist::dictionary();
        for (const auto& [key, text] : entries)
            strings.set(key, plat::Plist::string(text));
        // Each table becomes an XML property list named after it: "Errors" goes to Errors.strings.
        WriteFileText(language + "/" + table + ".strings", plat::WritePlistXml(strings));
    }
    std::string error;
    auto opened = plat::Bundle::Open(bundle, &error);
    if (!opened)
        throw std::runtime_error("cannot open the test bundle: " + error);
    return opened;
}

} // namespace kvtest
