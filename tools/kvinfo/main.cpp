// kvinfo: tells where this machine keeps what the effect shares between its deliverables (the log,
// the filter's preferences, the application-support, preset and lens-preset folders), lists the
// presets by category, and records its launch in the log.

#include <cstdio>
#include <list>
#include <string>

#include "engine/KVPresetFiles.h"
#include "platform/PreferencesDomain.h"
#include "shared/LumakErrors.h"
#include "shared/LumakFileUtils.h"
#include "shared/LumakUtils.h"

namespace {

constexpr const char* kFilterDomain = "com.lumakworks.Kestrovane2";

// An empty path prints as "(none)", and the missing mark depends on found alone, so an empty path
// that was not found shows both.
void PrintFolder(const char* label, const std::string& path, bool found)
{
    std::printf("%-22s %s%s\n", label, path.empty() ? "(none)" : path.c_str(),
                found ? "" : "  (missing)");
}

// The first listing asks for loose files and categories together; each category is then listed
// with a null category list, so the output goes one level deep.
void PrintPresets(const std::string& presetFolder)
{
    std::list<std::string> loose;
    std::list<std::string> categories;
    if (!ListPresetFiles(presetFolder, loose, &categories)) {
        std::printf("Presets: the folder cannot be listed (see the log)\n");
        return;
    }
    std::printf("Presets:%s\n", loose.empty() && categories.empty() ? " none yet" : "");
    for (const std::string& name : loose)
        std::printf("  %s\n", name.c_str());
    for (const std::string& category : categories) {
        std::list<std::string> presets;
        ListPresetFiles(presetFolder + "/" + category, presets, nullptr);
        std::printf("  %s/ (%zu)\n", category.c_str(), presets.size());
        for (const std::string& name : presets)
            std::printf("    %s\n", name.c_str());
    }
}

} // namespace

int main()
{
    // The launch is recorded before the log's path and size are read below, so both are looked up
    // after this run's own entry.
    LumakErrors::LaunchMessage("kvinfo", true);

    int major = 0, minor = 0, fix = 0;
    LumakUtils::getOSVersion(major, minor, fix);
    std::printf("Operating system       Linux %d.%d.%d\n", major, minor, fix);

    const std::string log = LumakErrors::LogPath();
    PrintFolder("Log", log, FileExists(log) != 0);
    std::printf("%-22s %ld bytes\n", "Log size", LumakErrors::ErrorLogSize());

    const std::string domainFile = plat::prefs::DomainFilePath(kFilterDomain);
    PrintFolder("Filter preferences", domainFile, FileExists(domainFile) != 0);

    std::string support;
    GetApplicationSupportFolderPath(support);
    PrintFolder("Application support", support, FileExists(support) != 0);

    std::string presets;
    // The return value does not say whether the folder exists: the presets test gets 0 when the
    // folder has just been made and non-zero on the next call. That is why the path itself is
    // checked.
    GetPresetFolderPath(presets);
    PrintFolder("Presets folder", presets, FileExists(presets) != 0);

    std::string lensPresets;
    // This lookup does answer true or false for found, so no separate check is made.
    const bool lensFound = GetLensPresetFolderPath(lensPresets);
    PrintFolder("Lens presets", lensPresets, lensFound);

    if (!presets.empty())
        PrintPresets(presets);
    // Missing folders are findings to print, not failures, so the exit code stays 0.
    return 0;
}
