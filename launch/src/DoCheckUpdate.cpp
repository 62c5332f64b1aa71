/*
 * Passes the update check on to the installed dialog services; without services nothing happens,
 * and the answer is 0 either way.
 */
#include "launch/DoCheckUpdate.h"

#include "launch/KVDialogServices.h"

int DoCheckUpdate(bool userAsked)
{
    if (KVDialogServices* services = KVDialogServices::Installed())
        services->ShowUpdateCheck(userAsked);
    return 0;
}
