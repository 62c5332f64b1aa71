#include "conduit/KVPhotoshopFlavors.h"

#include <cstdlib>

#include "platform/SpecialFolders.h"

namespace KVPhotoshopFlavors {

namespace {

struct Flavor {
    const char* applicationName;
    const char* pathsFileName;
};

constexpr Flavor kFlavors[kFlavorCount] = {
    {"Adobe Photoshop CS2", "Adobe Photoshop CS2 Paths"},
    {"Adobe Photoshop CS3", "Adobe Photoshop CS3 Paths"},
    {"Adobe Photoshop CS4", "Adobe Photoshop CS4 Paths"},
    {nullptr, nullptr}, // CS4, 64-bit: cannot be driven
    {"Adobe Photoshop CS5", "Adobe Photoshop CS5 Paths"},
    {nullptr, nullptr}, // CS5, 64-bit: cannot be driven
    {nullptr, nullptr},
};

const Flavor* Find(int flavour)
{
    return flavour >= 0 && flavour < kFlavorCount ? &kFlavors[flavour] : nullptr;
}

} // namespace

const char* ApplicationName(int flavour)
{
    const Flavor* found = Find(flavour);
    return found ? found->applicationName : nullptr;
}

std::string PathsFile(int flavour)
{
    const Flavor* found = Find(flavour);
    std::string folder;
    if (!found || !found->pathsFileName || !plat::FindFolder(plat::FolderDomain::User, plat::kPreferencesFolder, folder))
        return {};
    return folder + "/" + found->pathsFileName;
}

std::string ExpandTilde(const std::string& path)
{
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/'))
        return path;
    const char* home = std::getenv("HOME");
    // A home folder given with a trailing slash ("/home/ann/") names the folder the conduit
    // abbreviates without one: "~/x" is "/home/ann/x", "~" is "/home/ann".
    std::string folder = home ? home : "";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder == "/" && path.size() > 1)
        folder.clear();
    return folder + path.substr(1);
}

} // namespace KVPhotoshopFlavors
