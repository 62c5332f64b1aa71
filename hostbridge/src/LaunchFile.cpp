/*
 * Launches a file in the local Application Support folder, its relative path looked up as a
 * localized string by key. Without that folder it returns false; a null key becomes an empty
 * Plist.
 */
#include "hostbridge/LaunchFile.h"

#include <string>

#include "platform/PropertyList.h"
#include "platform/SpecialFolders.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakStringUtils.h"
#include "shared/LumakUtils.h"

bool LaunchFile(const char* key)
{
    std::string path;
    if (!plat::FindFolder(plat::FolderDomain::Local, plat::kApplicationSupportFolder, path))
        return false;
    path += "/";
    path += LumakStringUtils::GetLocalizedStringUTF8(
        plat::Plist::string(KVStringUtils::kBundleIdentifier),
        plat::Plist::string(KVStringUtils::kTable), key ? plat::Plist::string(key) : plat::Plist());
    return LumakUtils::launchFile(path.c_str());
}
