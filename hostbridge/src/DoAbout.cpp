#include "hostbridge/DoAbout.h"

#include "shared/KVStringUtils.h"
#include "ui/LumakToolbox.h"

int DoAbout()
{
    LumakAboutProduct(KVStringUtils::kBundleIdentifier, KVStringUtils::kTable);
    return 0;
}
