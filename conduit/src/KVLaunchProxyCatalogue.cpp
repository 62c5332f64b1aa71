/*
 * Finds a running catalogue application by its bundle identifier and brings it to the front. When
 * none runs the answer is 1016, since nothing here starts one.
 */
#include "conduit/KVLaunchProxy.h"

#include <optional>
#include <string_view>

#include "platform/Workspace.h"
#include "shared/LumakErrors.h"

namespace {

constexpr int kErrNotFound = 1016;

std::optional<plat::RunningApplication> RunningCatalogue()
{
    for (const plat::RunningApplication& application : plat::RunningApplications())
        for (std::string_view identifier : KVLaunchProxy::kCatalogueIdentifiers)
            if (application.bundleIdentifier == identifier)
                return application;
    return std::nullopt;
}

} // namespace

bool KVLaunchProxy::IsLightroomRunning() { return RunningCatalogue().has_value(); }

int KVLaunchProxy::BringLightroomToFront()
{
    const std::optional<plat::RunningApplication> catalogue = RunningCatalogue();
    if (!catalogue)
        return kErrNotFound;
    plat::ActivateApplication(*catalogue);
    return 0;
}

// Logs a failure as well as returning it, so a caller may drop the result, as ProcessOneImage does
// on its first hand-back.
int KVLaunchProxy::HandBackToCatalogue()
{
    const int result = BringLightroomToFront();
    if (result != 0)
        LUMAK_LOG_ERROR(result);
    return result;
}
