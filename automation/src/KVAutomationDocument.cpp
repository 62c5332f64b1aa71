/*
 * Checks the document's mode first and its target channel second, and stops at the first refusal,
 * so a run shows at most one alert.
 */
#include "automation/KVAutomationDocument.h"

#include <string>

#include "dialog/KVErrorDialog.h"
#include "hostbridge/PSActionsDocuments.h"
#include "hostbridge/PSActionsSelection.h"

namespace {

constexpr unsigned kModeRGB8 = 8;
constexpr unsigned kModeRGB16 = 2048;
constexpr int kRefused = -128;

bool IsEditableMode(unsigned mode) { return mode == kModeRGB8 || mode == kModeRGB16; }

// The composite channel's name in the host's English and French.
bool IsCompositeChannel(const std::string& name) { return name == "RGB" || name == "RVB"; }

} // namespace

int CheckDocumentForKestrovane()
{
    unsigned mode = 0;
    // A failed query counts as mode 0, which is not editable and ends in the mode alert.
    if (GetDocumentMode(mode) != 0)
        mode = 0;
    if (!IsEditableMode(mode)) {
        KVErrorDialog::DoAlert(kAlertUnsupportedMode);
        return kRefused;
    }
    std::string channel;
    // The result is not needed: a name left empty matches neither composite name and is refused.
    GetTargetChannel(channel);
    if (!IsCompositeChannel(channel)) {
        KVErrorDialog::DoAlert(kAlertNotComposite);
        return kRefused;
    }
    return 0;
}
