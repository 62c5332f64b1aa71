/*
 * Hands the check to the toolbox under the plug-in's bundle identifier and string table.
 */
#include "hostbridge/DoCheckUpdate.h"

#include "shared/KVStringUtils.h"
#include "ui/LumakToolbox.h"

int DoCheckUpdate(bool userAsked)
{
    LumakCheckUpdate(KVStringUtils::kBundleIdentifier, KVStringUtils::kTable, userAsked);
    return 0;
}
