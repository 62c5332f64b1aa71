/*
 * Shows the error alert under the plug-in name the host reports. The entry points take a message
 * code, a text or a result code and meet in ShowAlert. The title lookup yields an empty string on
 * failure.
 */
#include "dialog/KVErrorDialog.h"

#include <string>

#include "dialog/LumakErrorDialogController.h"
#include "dialog/LumakTextCut.h"
#include "hostbridge/PIUSuites.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

constexpr long kOutOfMemoryAlert = 16108;
constexpr int kUserCanceled = -128;

std::string NameFromHost()
{
    ASZString name = nullptr;
    if (!sPSUIHooks->GetPluginName || sPSUIHooks->GetPluginName(gPluginRef, &name) != 0 || !name)
        return {};
    char buffer[LumakErrorDialogController::kTitleCapacity] = {};
    const bool converted = sASZString->AsCString && sASZString->AsCString(name, buffer, sizeof buffer, false) == 0;
    // The host's string is released whether or not the conversion worked; the name has been copied
    // to the buffer by then.
    if (sASZString->Release)
        sASZString->Release(name);
    return converted ? CutToCapacity(std::string(buffer, sizeof buffer), sizeof buffer) : std::string();
}

int ShowAlert(long code, const char* text)
{
    LumakErrorDialogController controller;
    controller.SetDialogTitle(KVErrorDialog::HostTitle().c_str());
    // A text is shown as given; a null text selects the lookup of the code in the string table.
    if (text) {
        controller.SetErrorDesc(text);
    } else {
        controller.SetErrorMsg(code, "KVLocalizable");
        controller.SetErrorCode(code);
    }
    return controller.DoModal();
}

} // namespace

std::string KVErrorDialog::HostTitle()
{
    // A host that refuses its suites must not keep the alert from showing.
    try {
        return NameFromHost();
    } catch (unsigned int error) {
        LumakErrors::LogEntry("KVErrorDialog::DoAlert> the host's suites for the title are not available (%u)\n", error);
    } catch (...) {
        LUMAK_LOG_ERROR(kLumakErrUnexpected);
    }
    return {};
}

int KVErrorDialog::DoAlert(long code) { return ShowAlert(code, nullptr); }

// Null becomes an empty text, since ShowAlert would otherwise take it as a request to look up code
// 0.
int KVErrorDialog::DoAlert(const char* text) { return ShowAlert(0, text ? text : ""); }

int KVErrorDialog::DoAlertForLumakErr(int code)
{
    // Success and a user's cancel are not errors, so callers can pass on any result without
    // raising an alert for these.
    if (code == 0 || code == kUserCanceled)
        return 0;
    if (code == kLumakErrMemFull || code == kLumakErrOutOfMemory)
        return DoAlert(kOutOfMemoryAlert);
    return DoAlert(static_cast<long>(code));
}
