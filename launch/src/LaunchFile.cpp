#include "launch/LaunchFile.h"

#include "platform/PropertyList.h"
#include "platform/SpecialFolders.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakStringUtils.h"
#include "shared/LumakUtils.h"

bool InstalledFilePath(const char* key, std::string& path)
{
    std::string folder;
    if (!plat::FindFolder(plat::FolderDomain::Local, plat::kApplicationSupportFolder, folder))
        return false;
    path = folder + "/" +
           LumakStringUtils::GetLocalizedStringUTF8(plat::Plist::string(KVStringUtils::kBundleIdentifier),
                                                    plat::Plist::string(KVStringUtils::kTable),
                                                    key ? plat::Plist::string(key) : plat::Plist());
    return true;
}

bool LaunchFile(const char* key)
{
    std::string path;
    return InstalledFilePath(key, path) && LumakUtils::launchFile(path.c_str());
}
