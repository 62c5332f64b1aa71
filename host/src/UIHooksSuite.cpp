/*
 * Fills the UI hooks table for a host without a window: events, pixels and cursor changes are
 * ignored, and no abort is reported. Only PluginName looks anything up, going from plug-in
 * reference to entry to a new string.
 */
#include "host/UIHooksSuite.h"

#include "host/PSEntryPoint.h"
#include "host/PluginSuites.h"
#include "host/ZStringSuite.h"
#include "pluginapi/PIBarrier.h"
#include "pluginapi/PIResultCodes.h"

namespace {

void ProcessEvent(void*) {}
SPErr DisplayPixels(const PSPixelMap*, const VRect*, int32_t, int32_t, void*) { return 0; }
SPErr Progress(int32_t, int32_t) { return kSPUnimplementedError; }
PIBoolean TestAbort() { return false; }
void* MainAppWindow() { return nullptr; }
SPErr HostSetCursor(int32_t) { return 0; }
// Constant, so the difference between two calls is 0.
uint32_t HostTickCount() { return 0; }

// The name of the entry's PiPL.
SPErr PluginName(SPPluginRef plugin, ASZString* name)
{
    return PIGuard(
        [&]() -> SPErr {
            const PSEntryPoint* entry = EntryFromPluginRef(plugin);
            if (!entry || !name)
                return kSPBadParameterError;
            // The new string starts with one reference, which the caller gives back through the
            // string suite's Release.
            return MakeZString(entry->name, name);
        },
        SPErr{kSPBadParameterError});
}

} // namespace

const PSUIHooksSuite1 gPIUIHooksSuite = {
    ProcessEvent, DisplayPixels, Progress, TestAbort, MainAppWindow, HostSetCursor, HostTickCount, PluginName,
};
