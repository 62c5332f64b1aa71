/*
 * Opens help pages and links with the default application, and finds installed files for other
 * callers. A key is turned into localized text, which names a file below the machine-wide
 * application-data folder or, for LaunchLink, may be a full URL. Files are checked for existence
 * before they are opened, and failures are logged and answered with false.
 */
#include "launch/LaunchFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/OpenWithDefaultApp.h"
#include "platform/PropertyList.h"
#include "platform/SpecialFolders.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakErrors.h"
#include "shared/LumakUtils.h"

namespace {

std::string Localized(const char* key)
{
    // A null key gives an empty text. LaunchLink refuses that itself; FindInstalledFile ends up at
    // the folder, which is not a regular file, and fails there.
    return key ? KVStringUtils::GetLocalizedString(plat::Plist::string(key)) : std::string();
}

bool InstalledFolder(std::string& folder)
{
    return plat::FindFolder(plat::FolderDomain::Local, plat::kApplicationSupportFolder, folder);
}

// The file at `relative` below the folder, or false with the reason logged.
bool FindBelowFolder(const std::string& relative, const char* what, std::string& path)
{
    std::string folder;
    if (!InstalledFolder(folder)) {
        LumakErrors::LogEntry("%s: the machine-wide application-data folder is missing\n", what);
        return false;
    }
    path = folder + "/" + relative;
    // The error_code form answers false for a path that cannot be examined, where the other form
    // would throw. `path` keeps the tried location even then.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        LumakErrors::LogEntry("%s at \"%s\"\n", what, path.c_str());
        return false;
    }
    return true;
}

// Logs the errno left by the opening call that produced `opened`, so nothing that could change
// errno may come between the two.
bool Opened(bool opened, const std::string& target)
{
    if (!opened)
        LumakErrors::LogEntry("LaunchFile> the default application did not open \"%s\": %s\n", target.c_str(),
                              std::strerror(errno));
    return opened;
}

} // namespace

bool FindInstalledFile(const char* key, const char* what, std::string& path)
{
    return FindBelowFolder(Localized(key), what, path);
}

bool LaunchFile(const char* key)
{
    std::string path;
    // The left side fills `path` before the right side reads it; a missing page stops here with
    // its reason already logged.
    return FindInstalledFile(key, "LaunchFile> no help page", path) &&
           Opened(LumakUtils::launchFile(path.c_str()), path);
}

bool LaunchLink(const char* key)
{
    const std::string text = Localized(key);
    if (text.empty()) {
        LumakErrors::LogEntry("LaunchFile> no link for %s\n", key ? key : "no key");
        return false;
    }
    // A full URL is opened as it stands; other text is taken as a percent-encoded path below the
    // folder.
    if (plat::IsURL(text))
        return Opened(LumakUtils::launchURL(text.c_str()), text);
    std::string path;
    // Decoded for the file check, so "a%20b.html" is looked up as "a b.html"; FileURL then builds
    // the URL from the path that was found.
    if (!FindBelowFolder(plat::PercentDecoded(text), "LaunchFile> no page", path))
        return false;
    const std::string url = plat::FileURL(path);
    return Opened(LumakUtils::launchURL(url.c_str()), url);
}
