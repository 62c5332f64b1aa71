#pragma once
// Bundles: a folder "<Name>.<ext>/Contents/" with Info.plist (an XML property list),
// "Linux/<executable>.so" and "Resources/". String tables are XML property-list dictionaries in
// "Resources/<language>.lproj/<Table>.strings". Every bundle opened in the process is registered
// by its identifier, so that any module can find it again.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PropertyList.h"

namespace plat {

class Bundle {
public:
    // Opens the bundle folder at `path` (or answers the one already open there). Null, with the
    // reason in `error`, when the folder or its Info.plist is missing or unreadable.
    static std::shared_ptr<Bundle> Open(const std::string& path, std::string* error = nullptr);

    // The open bundle with that identifier, or null.
    static std::shared_ptr<Bundle> WithIdentifier(std::string_view identifier);

    // The bundle of the host program: set by the program (or a test) with SetMain; null until then.
    static std::shared_ptr<Bundle> Main();
    static void SetMain(std::shared_ptr<Bundle> bundle);

    // The bundle folder that holds a module's shared object ("<bundle>/Contents/Linux/<x>.so"),
    // found from the address of any function or object of that module; "" when it is none.
    static std::string BundlePathOfModuleContaining(const void* address);

    const std::string& path() const { return path_; }
    const std::string& identifier() const { return identifier_; }
    std::string resourcePath() const;  // "<bundle>/Contents/Resources"
    std::string executablePath() const; // "<bundle>/Contents/Linux/<CFBundleExecutable>.so"
    Plist infoDictionary() const { return info_; }
    Plist infoValue(std::string_view key) const;

    // The localisations the bundle has ("<language>.lproj" folders), sorted.
    std::vector<std::string> localizations() const;

    // The language used for string tables: the first of the user's preferred languages the
    // bundle has, else its development region ("CFBundleDevelopmentRegion"), else "en".
    std::string chosenLocalization() const;

    // Looks `key` up in the table (the default table is "Localizable"). A missing entry answers
    // `defaultValue` when it is non-empty, else the key itself.
    std::string localizedString(std::string_view key, std::string_view defaultValue,
                                std::string_view table) const;

    // Loads the executable into the process once: its symbols stay private to it (every module
    // keeps its own globals) and it is never unloaded, so addresses taken from it stay valid.
    // Later calls answer at once. False, with the loader's reason in `error`, when it cannot be
    // loaded; a later call tries again. Not to be called from the module's own initialisers.
    bool loadExecutable(std::string* error = nullptr);

    // The exported symbol of that name in the executable, loading it first; null when the
    // executable cannot be loaded or exports no such symbol.
    void* functionPointer(std::string_view name);

    struct Private;
    Bundle(std::string path, std::string identifier, Plist info);
    ~Bundle();

private:
    std::string path_;
    std::string identifier_;
    Plist info_;
    std::unique_ptr<Private> d_;
};

// The user's preferred languages, most preferred first, from LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG ("de_CH.UTF-8" gives "de_CH" then "de"); the "C" and "POSIX" locales give none.
std::vector<std::string> PreferredLanguages();

} // namespace plat
