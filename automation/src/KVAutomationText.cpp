/*
 * Looks a text up in the module's own bundle, found through the address of this function; the
 * identifier serves only when that gives no path.
 */
#include "automation/KVAutomationText.h"

#include <memory>

#include "platform/Bundle.h"

std::string AutomationText(const char* key)
{
    const std::string path = plat::Bundle::BundlePathOfModuleContaining(reinterpret_cast<const void*>(&AutomationText));
    std::shared_ptr<plat::Bundle> bundle =
        path.empty() ? plat::Bundle::WithIdentifier(kAutomationBundleIdentifier) : plat::Bundle::Open(path);
    return bundle ? bundle->localizedString(key, key, kAutomationStringsTable) : std::string(key);
}
