// The host test of the support library's utilities, which needs the host-scripting library.
#include "shared/LumakUtils.h"

#include "hostbridge/PSActionsShared.h"

bool LumakUtils::isHostPhotoshopElements()
{
    return ::isHostPhotoshopElements();
}
