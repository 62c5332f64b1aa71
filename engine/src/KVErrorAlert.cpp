/*
 * Passes error codes to the one installed alert and answers its result, or 0 with none installed;
 * only the pointer is kept, so the alert must outlive its installation.
 */
#include "engine/KVErrorAlert.h"

#include "shared/LumakResultCodes.h"

namespace {
KVErrorAlert* sInstalledAlert = nullptr;
constexpr int kUserCancelled = -128;
constexpr long kOutOfMemoryAlert = 16108;
}

void KVErrorAlert::Install(KVErrorAlert* alert)
{
    sInstalledAlert = alert;
}

KVErrorAlert* KVErrorAlert::Installed()
{
    return sInstalledAlert;
}

int KVErrorAlert::Show(long code)
{
    return sInstalledAlert ? sInstalledAlert->DoAlert(code) : 0;
}

int KVErrorAlert::ShowForLumakErr(int code)
{
    if (code == 0 || code == kUserCancelled)
        return 0;
    // Both memory codes share one alert number; other codes pass unchanged.
    if (code == kLumakErrOutOfMemory || code == kLumakErrMemFull)
        return Show(kOutOfMemoryAlert);
    return Show(code);
}
