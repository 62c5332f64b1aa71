/*
 * Opens bundle folders, shares one object per folder across the process, and serves each bundle's
 * property list values, localized texts and loadable module. Open resolves the path, reads
 * Contents/Info.plist and enters the bundle in a registry guarded by one mutex, where the static
 * lookups find it. A text lookup picks a localization from the user's languages and reads its
 * table through a cache in the bundle. The module is loaded on the first request for it or for one
 * of its functions, under a lock separate from the cache's.
 */
#include "platform/Bundle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include <dlfcn.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

#include "platform/ReadWholeFile.h"

namespace plat {

namespace {

constexpr std::string_view kLocalizationSuffix = ".lproj";
constexpr std::string_view kDefaultTable = "Localizable";

// The maps hold shared references and no code here erases an entry, so an opened bundle stays
// alive even when its callers let go of it.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Bundle>, std::less<>> byPath;
    // Two folders may carry the same identifier; this map then answers the one opened last, while
    // both remain in byPath.
    std::map<std::string, std::shared_ptr<Bundle>, std::less<>> byIdentifier;
    std::shared_ptr<Bundle> main;
};

// Never destroyed: modules may still look bundles up while the process exits.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// Names taken from bundle files become path components: they must not leave their folder.
bool IsPlainName(std::string_view name)
{
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The property list in the file, or null with the reason in `error`.
Plist ReadPlistFile(const std::string& path, std::string& error)
{
    std::string text;
    if (ReadWholeFile(path, PlistReadLimits{}.maxBytes, text, &error) != ReadFileStatus::Read)
        return {};
    return ReadPlistXml(text, &error);
}

Plist ReadInfoDictionary(const std::string& bundlePath, std::string* error)
{
    std::string infoPath = bundlePath + "/Contents/Info.plist";
    std::string reason;
    Plist info = ReadPlistFile(infoPath, reason);
    if (!info) {
        SetError(error, infoPath + ": " + reason);
        return {};
    }
    if (info.type() != PlistType::Dictionary) {
        SetError(error, infoPath + ": not a dictionary");
        return {};
    }
    return info;
}

std::string IdentifierOf(const Plist& info)
{
    std::string identifier;
    info.get("CFBundleIdentifier").getString(identifier);
    return identifier;
}

std::shared_ptr<Bundle> CreateBundle(const std::string& canonicalPath, std::string* error)
{
    Plist info = ReadInfoDictionary(canonicalPath, error);
    if (!info)
        return nullptr;
    std::string identifier = IdentifierOf(info);
    // The registry files a bundle under its identifier, so one without it cannot be opened.
    if (identifier.empty()) {
        SetError(error, canonicalPath + "/Contents/Info.plist: no CFBundleIdentifier string");
        return nullptr;
    }
    return std::make_shared<Bundle>(canonicalPath, std::move(identifier), std::move(info));
}

bool CanonicalFolder(const std::string& path, std::string& canonical, std::string* error)
{
    std::error_code failure;
    // Resolving links and ".." gives every spelling of a folder the same registry key; without it
    // one bundle could be created twice.
    fs::path resolved = fs::canonical(path, failure);
    if (failure || !fs::is_directory(resolved, failure)) {
        SetError(error, path + ": no such bundle folder");
        return false;
    }
    canonical = resolved.string();
    return true;
}

// A string table that does not parse is treated as an empty one.
Plist ReadStringTable(const std::string& path)
{
    std::error_code failure;
    // The difference between null and empty matters to localizedString: a missing file gives null
    // and allows the fallback to the development region, whereas a broken file gives an empty
    // dictionary and stops it.
    if (!fs::exists(path, failure))
        return {};
    std::string ignored;
    Plist table = ReadPlistFile(path, ignored);
    return table.type() == PlistType::Dictionary ? table : Plist::dictionary();
}

// Keeps the first occurrence, so the list stays in order of preference. The search is linear,
// which suits short lists.
void AddUnique(std::vector<std::string>& list, std::string_view item)
{
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.emplace_back(item);
}

bool IsCLocale(std::string_view locale)
{
    return locale == "C" || locale == "POSIX";
}

// "ll_CC.codeset@modifier" gives "ll_CC".
std::string_view NameOfLocale(std::string_view locale)
{
    return locale.substr(0, locale.find_first_of(".@"));
}

// "ll_CC" gives "ll_CC", then "ll".
void AddLanguagesOfLocale(std::vector<std::string>& languages, std::string_view locale)
{
    // For "de_AT.UTF-8@euro" this adds "de_AT" and then "de". An empty name or the C locale adds
    // nothing.
    std::string_view name = NameOfLocale(locale);
    if (name.empty() || IsCLocale(name))
        return;
    AddUnique(languages, name);
    size_t territory = name.find('_');
    // A name that starts with the underscore has no language part, and the test against 0 keeps an
    // empty string out of the list.
    if (territory != std::string_view::npos && territory > 0)
        AddUnique(languages, name.substr(0, territory));
}

std::string DevelopmentRegion(const Plist& info)
{
    std::string region;
    if (info.get("CFBundleDevelopmentRegion").getString(region) && !region.empty())
        return region;
    return "en";
}

// An unset variable and an empty one look the same to callers. The view points into the
// environment itself, so it must not be kept across a change to that variable.
std::string_view EnvText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string_view MessagesLocale()
{
    // The order is the precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG, and an
    // empty value passes the choice on.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (std::string_view value = EnvText(name); !value.empty())
            return value;
    return "C";
}

} // namespace

struct Bundle::Private {
    // Separate from the tables' mutex: a module's initialisers may look up texts while it loads.
    std::mutex executableMutex;
    // Null until a load succeeds; loadExecutable sets it under executableMutex.
    void* executable = nullptr;

    std::mutex mutex;
    // (localisation, table) -> the table's dictionary; null when the file does not exist.
    std::map<std::pair<std::string, std::string>, Plist> tables;

    // Read on first use and kept for the life of the bundle.
    Plist table(const std::string& resources, const std::string& localization,
                const std::string& name)
    {
        // Both parts end up in a file path. A refused name answers null, like a missing table, and
        // leaves no cache entry.
        if (!IsPlainName(localization) || !IsPlainName(name))
            return {};
        std::lock_guard<std::mutex> lock(mutex);
        // A new entry starts as null and is filled under the same lock, so no other thread sees it
        // half made. A missing file is remembered too: a table added later is not noticed by this
        // object.
        auto [entry, isNew] = tables.try_emplace({localization, name});
        if (isNew)
            entry->second = ReadStringTable(resources + "/" + localization +
                                            std::string(kLocalizationSuffix) + "/" + name +
                                            ".strings");
        return entry->second;
    }
};

Bundle::Bundle(std::string path, std::string identifier, Plist info)
    : path_(std::move(path)), identifier_(std::move(identifier)), info_(std::move(info)),
      d_(std::make_unique<Private>())
{
}

// The module itself stays (it was loaded not to be unloaded); this only drops our reference.
Bundle::~Bundle()
{
    if (d_->executable)
        dlclose(d_->executable);
}

std::shared_ptr<Bundle> Bundle::Open(const std::string& path, std::string* error)
{
    std::string canonical;
    if (!CanonicalFolder(path, canonical, error))
        return nullptr;
    Registry& registry = TheRegistry();
    // Held while the property list is read, so two threads opening the same folder cannot each
    // create a bundle for it.
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::shared_ptr<Bundle> bundle;
    if (auto known = registry.byPath.find(canonical); known != registry.byPath.end())
        bundle = known->second;
    else if (!(bundle = CreateBundle(canonical, error)))
        return nullptr;
    registry.byPath[canonical] = bundle;
    // Also done for a bundle already known: after opening A, B and A again, all with one
    // identifier, WithIdentifier answers A.
    registry.byIdentifier[bundle->identifier()] = bundle;
    return bundle;
}

std::shared_ptr<Bundle> Bundle::WithIdentifier(std::string_view identifier)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.byIdentifier.find(identifier);
    return found == registry.byIdentifier.end() ? nullptr : found->second;
}

std::shared_ptr<Bundle> Bundle::Main()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.main;
}

// Only sets what Main answers; the bundle is not entered in the path or identifier maps. Until
// this is called Main answers null.
void Bundle::SetMain(std::shared_ptr<Bundle> bundle)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.main = std::move(bundle);
}

// Works backwards from the module's file name: "/x/Foo.plugin/Contents/Linux/Foo.so" gives
// "/x/Foo.plugin". An address in a file that does not sit in this layout, such as an ordinary
// program, gives an empty string.
std::string Bundle::BundlePathOfModuleContaining(const void* address)
{
    Dl_info module{};
    if (!address || dladdr(address, &module) == 0 || !module.dli_fname || !*module.dli_fname)
        return "";
    std::error_code failure;
    // The loader may report a relative name. Normalizing is purely textual, so links in the path
    // are kept as they are.
    fs::path file = fs::absolute(module.dli_fname, failure).lexically_normal();
    fs::path linuxFolder = file.parent_path();
    fs::path contents = linuxFolder.parent_path();
    fs::path bundle = contents.parent_path();
    if (failure || file.extension() != ".so" || linuxFolder.filename() != "Linux" ||
        contents.filename() != "Contents" || bundle.extension().empty())
        return "";
    return bundle.string();
}

std::string Bundle::resourcePath() const { return path_ + "/Contents/Resources"; }

// Composes the path without looking at the disk; a missing file only shows when loadExecutable
// tries it.
std::string Bundle::executablePath() const
{
    std::string name;
    if (!info_.get("CFBundleExecutable").getString(name) || !IsPlainName(name))
        return "";
    return path_ + "/Contents/Linux/" + name + ".so";
}

Plist Bundle::infoValue(std::string_view key) const { return info_.get(key); }

std::vector<std::string> Bundle::localizations() const
{
    std::vector<std::string> names;
    std::error_code failure;
    for (fs::directory_iterator entry(resourcePath(), failure), end; !failure && entry != end;
         entry.increment(failure)) {
        std::string name = entry->path().filename().string();
        // The strict comparison skips a folder called just ".lproj", which would give an empty
        // localization name.
        if (name.size() > kLocalizationSuffix.size() && name.ends_with(kLocalizationSuffix) &&
            entry->is_directory(failure))
            names.push_back(name.substr(0, name.size() - kLocalizationSuffix.size()));
    }
    // chosenLocalization searches this list with binary_search, which needs it sorted; a folder is
    // read in no particular order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Bundle::chosenLocalization() const
{
    std::vector<std::string> available = localizations();
    // The user's order decides, and names must match exactly, case included. In the C locale there
    // are no preferences, so the development region is taken, whether or not it has a folder.
    for (const std::string& language : PreferredLanguages())
        if (std::binary_search(available.begin(), available.end(), language))
            return language;
    return DevelopmentRegion(info_);
}

// A localisation without the table falls back to the development region's table.
std::string Bundle::localizedString(std::string_view key, std::string_view defaultValue,
                                    std::string_view table) const
{
    std::string name(table.empty() ? kDefaultTable : table);
    std::string chosen = chosenLocalization();
    Plist strings = d_->table(resourcePath(), chosen, name);
    // The fallback is for a whole table, not for one key: a key missing from an existing table
    // gets the default value even if the region's table has it.
    if (std::string region = DevelopmentRegion(info_); !strings && region != chosen)
        strings = d_->table(resourcePath(), region, name);
    std::string text;
    if (strings.get(key).getString(text))
        return text;
    return std::string(defaultValue.empty() ? key : defaultValue);
}

bool Bundle::loadExecutable(std::string* error)
{
    // Held through dlopen, which runs the module's initialisers. They must not call loadExecutable
    // or functionPointer on this same bundle, since the mutex is not recursive.
    std::lock_guard<std::mutex> lock(d_->executableMutex);
    if (d_->executable)
        return true;
    const std::string file = executablePath();
    if (file.empty()) {
        SetError(error, path_ + ": no usable CFBundleExecutable in Info.plist");
        return false;
    }
    // RTLD_NOW makes an unresolved function fail here rather than at its first call, RTLD_LOCAL
    // keeps the module's symbols from other modules, and RTLD_NODELETE leaves its code mapped
    // after dlclose. A failed load stays null and is tried again on the next call.
    d_->executable = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!d_->executable) {
        const char* reason = dlerror();
        SetError(error, reason ? reason : file + ": cannot be loaded");
        return false;
    }
    return true;
}

void* Bundle::functionPointer(std::string_view name)
{
    // loadExecutable takes and releases executableMutex itself, so it has to run before the lock
    // below. A NUL inside the name is refused because dlsym would look up only the part before it.
    if (name.empty() || name.find('\0') != std::string_view::npos || !loadExecutable())
        return nullptr;
    std::lock_guard<std::mutex> lock(d_->executableMutex);
    return dlsym(d_->executable, std::string(name).c_str());
}

// As with message catalogues, LANGUAGE counts only when the locale is not the C locale.
std::vector<std::string> PreferredLanguages()
{
    std::string_view locale = MessagesLocale();
    std::vector<std::string> languages;
    // The codeset is dropped first, so "C.UTF-8" counts as the C locale as well.
    if (IsCLocale(NameOfLocale(locale)))
        return languages;
    std::string_view list = EnvText("LANGUAGE");
    while (!list.empty()) {
        size_t colon = list.find(':');
        AddLanguagesOfLocale(languages, list.substr(0, colon));
        // Without a colon the whole rest is removed; npos + 1 would wrap to 0 and the loop would
        // never end.
        list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    }
    // The locale comes after the list: LANGUAGE "fr:de" with LANG "de_AT.UTF-8" gives fr, de,
    // de_AT.
    AddLanguagesOfLocale(languages, locale);
    return languages;
}

} // namespace plat
