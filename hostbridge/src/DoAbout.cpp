/*
 * Asks the installed dialog services, if any, for the about box; 0 either way.
 */
#include "hostbridge/DoAbout.h"

#include "hostbridge/KVDialogServices.h"

int DoAbout()
{
    if (KVDialogServices* services = KVDialogServices::Installed())
        services->ShowAbout();
    return 0;
}
