/*
 * Turns the preset argument into the path of an existing regular file. An argument that names a
 * file wins; otherwise it must have the form of a category and a name, which are looked up as a
 * ".kvp" file below the preset folders. No argument means the built-in default name, searched
 * among the shipped presets only, so a user's preset of the same name does not change the default.
 */
#include "PresetLookup.h"

#include <sys/stat.h>

#include "platform/SpecialFolders.h"
#include "shared/LumakFileUtils.h"

namespace {

constexpr char kDefaultPreset[] = "Recently Used/Last Used 1";

bool IsRegularFile(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A name part that stays inside its folder.
bool IsPlainName(const std::string& part)
{
    return !part.empty() && part[0] != '.' && part.find('/') == std::string::npos;
}

std::optional<std::string> ShippedPresetFolder()
{
    std::string share;
    if (!plat::FindFolder(plat::FolderDomain::Local, plat::kApplicationSupportFolder, share))
        return std::nullopt;
    return share + "/Lumak Works/Kestrovane 2/Presets";
}

std::optional<std::string> FindByName(const std::string& name, bool userFirst)
{
    std::string folder;
    // When the user's folder cannot be determined or lacks the preset, the search falls through to
    // the shipped one.
    if (userFirst && GetPresetFolderPath(folder) != -1 && IsRegularFile(folder + "/" + name + ".kvp"))
        return folder + "/" + name + ".kvp";
    if (const auto shipped = ShippedPresetFolder(); shipped && IsRegularFile(*shipped + "/" + name + ".kvp"))
        return *shipped + "/" + name + ".kvp";
    return std::nullopt;
}

} // namespace

std::optional<std::string> FindPreset(const std::optional<std::string>& nameOrFile, std::string& error)
{
    if (!nameOrFile) {
        if (auto found = FindByName(kDefaultPreset, false))
            return found;
        error = "the shipped default preset is not installed";
        return std::nullopt;
    }
    if (IsRegularFile(*nameOrFile))
        return *nameOrFile;
    const size_t slash = nameOrFile->find('/');
    // Exactly one slash is accepted: "A/B/C" fails because the second part, "B/C", still has one.
    // A leading dot in either part is refused too, so "../B" cannot leave the preset folder.
    if (slash == std::string::npos || !IsPlainName(nameOrFile->substr(0, slash)) ||
        !IsPlainName(nameOrFile->substr(slash + 1))) {
        error = "preset \"" + *nameOrFile + "\" is neither a file nor a \"Category/Name\"";
        return std::nullopt;
    }
    if (auto found = FindByName(*nameOrFile, true))
        return found;
    error = "no preset \"" + *nameOrFile + "\" among the user's or the shipped presets";
    return std::nullopt;
}
