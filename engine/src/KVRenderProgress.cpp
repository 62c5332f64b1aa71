/*
 * Holds one unowned process-wide progress pointer, null until installed; callers must handle null.
 */
#include "engine/KVRenderProgress.h"

namespace {
KVRenderProgress* sInstalledProgress = nullptr;
}

void KVRenderProgress::Install(KVRenderProgress* progress)
{
    sInstalledProgress = progress;
}

KVRenderProgress* KVRenderProgress::Installed()
{
    return sInstalledProgress;
}
