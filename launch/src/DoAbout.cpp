/*
 * Asks the installed dialog services to show the about box; without services nothing appears, and
 * the answer is 0 either way.
 */
#include "launch/DoAbout.h"

#include "launch/KVDialogServices.h"

int DoAbout()
{
    if (KVDialogServices* services = KVDialogServices::Installed())
        services->ShowAbout();
    return 0;
}
