#include "engine/KVErrorAlert.h"

namespace {
KVErrorAlert* sInstalledAlert = nullptr;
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
