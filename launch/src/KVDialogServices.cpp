/*
 * Keeps the one installed set of dialog services as a plain pointer, without owning it. Installing
 * services also routes the engine's progress to the launch window; installing null disconnects
 * both.
 */
#include "launch/KVDialogServices.h"

#include "engine/KVRenderProgress.h"
#include "launch/KVLaunchProgress.h"

namespace {
KVDialogServices* sInstalledServices = nullptr;
}

KVDialogServices* KVDialogServices::Installed() { return sInstalledServices; }

void KVDialogServices::Install(KVDialogServices* services)
{
    sInstalledServices = services;
    KVRenderProgress::Install(services ? &KVLaunchProgress::ForEngine() : nullptr);
}
