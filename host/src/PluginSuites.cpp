/*
 * Answers a plug-in's questions about itself through two suite tables. An SPPluginRef is the
 * address of a PSEntryPoint in opaque form: PluginRefOf casts it out, and EntryFromPluginRef looks
 * the entry up again for the suite functions. The lookups run inside PIGuard, so an exception
 * reaches the plug-in as kSPBadParameterError.
 */
#include "host/PluginSuites.h"

#include <cstring>

#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"
#include "pluginapi/PIBarrier.h"
#include "pluginapi/PIResultCodes.h"

namespace {

// An unknown plug-in is reported, never answered with an untouched file location as success.
SPErr GetPluginFileSpecification(SPPluginRef plugin, SPFileSpecification* fileSpec)
{
    return PIGuard(
        [&]() -> SPErr {
            const PSEntryPoint* entry = EntryFromPluginRef(plugin);
            if (!entry || !entry->plugin || !fileSpec)
                return kSPBadParameterError;
            const int copied = entry->plugin->GetFileSpec().copyPath(fileSpec->path,
                                                                      sizeof(fileSpec->path));
            return copied == plat::kFileRefOK ? SPErr{0} : SPErr{kSPBadParameterError};
        },
        SPErr{kSPBadParameterError});
}

SPErr GetPluginAccess(SPPluginRef plugin, SPAccessRef* access)
{
    return PIGuard(
        [&]() -> SPErr {
            const PSEntryPoint* entry = EntryFromPluginRef(plugin);
            if (!entry || !access)
                return kSPBadParameterError;
            *access = reinterpret_cast<SPAccessRef>(entry->plugin);
            return 0;
        },
        SPErr{kSPBadParameterError});
}

SPErr GetAccessInfo(SPAccessRef, SPAccessInfo* info)
{
    if (!info)
        return kSPBadParameterError;
    // Success with an all-zero record: the access reference is not examined, so every access gets
    // the same answer.
    std::memset(info, 0, sizeof(*info));
    return 0;
}

} // namespace

const SPPluginsSuite PSPlugin::gSPPluginsSuite = {{}, GetPluginFileSpecification};
// Members given as {} are merely value-initialised; only the named functions are supplied.
const SPAccessSuite PSPlugin::gSPAccessSuite = {{}, GetPluginAccess, {}, GetAccessInfo};

SPPluginRef PluginRefOf(PSEntryPoint* entry) { return reinterpret_cast<SPPluginRef>(entry); }

PSEntryPoint* EntryFromPluginRef(SPPluginRef plugin)
{
    if (!plugin)
        return nullptr;
    // The incoming reference is only compared with those of known entries and never dereferenced,
    // so a stale one does no harm here.
    return PSEntryPoint::FindFirst(
        [plugin](PSEntryPoint& entry) { return PluginRefOf(&entry) == plugin; });
}
