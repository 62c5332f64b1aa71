/*
 * Shares one dialog services pointer, null until Install sets it; nothing here deletes it.
 */
#include "hostbridge/KVDialogServices.h"

namespace {
KVDialogServices* sInstalledServices = nullptr;
}

KVDialogServices* KVDialogServices::Installed() { return sInstalledServices; }

void KVDialogServices::Install(KVDialogServices* services) { sInstalledServices = services; }
