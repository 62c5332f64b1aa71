/*
 * The filter's entry point, called by the host with a selector. Only the start selector launches
 * anything: Start takes the basic suite and plug-in reference from the record, runs the launch
 * through DoMainDialog, then gives back the host's memory and suites. Exceptions on the way become
 * result codes, and the tile rectangles are emptied at the end.
 */
#include "launch/FilterPluginMain.h"

#include <cstdio>
#include <new>
#include <type_traits>

#include "hostbridge/ExLibICCClient.h"
#include "hostbridge/PIUSuites.h"
#include "launch/DoMainDialog.h"
#include "launch/InterpretSelector.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"
#include "shared/LumakMemoryAllocator.h"
#include "shared/LumakResultCodes.h"

namespace {

void WriteLaunchBanner(int16_t selector)
{
    char text[128];
    std::snprintf(text, sizeof text, "Kestrovane2Filter [%s]", InterpretSelector(selector));
    LumakErrors::LaunchMessage(text, true);
}

// Host memory still held goes back before the suite that gave it is released.
void ReleaseHostSuites()
{
    LumakMemoryAllocator::ReleaseHostBuffers();
    PIUSuitesRelease();
}

int16_t Start(FilterRecord* record)
{
    // Stored before the launch, as suites are acquired through the basic suite.
    gSPBasicSuite = record->sSPBasic;
    gPluginRef = record->plugInRef;
    const char* presetPath = TakeHandedOverPresetPath();
    const int launched = DoMainDialog(presetPath, record);
    ReleaseHostSuites();
    // Any code but 0 reaches the host as userCanceledErr, a failure as well as a cancel.
    return launched != 0 ? userCanceledErr : noErr;
}

// Empty rectangles tell the host that no tile is wanted, so it does not go on to the continue
// selector.
void ClearTileRectangles(FilterRecord& record)
{
    record.inRect = {};
    record.outRect = {};
    record.maskRect = {};
}

} // namespace

const char* TakeHandedOverPresetPath()
{
    // Null when no slot is registered or the slot is empty. Taking the path empties the slot, so a
    // later launch does not pick up the same path again.
    void* slotAddress = nullptr;
    ExLibICCLookup(kKVPresetHandOffKey, &slotAddress);
    if (!slotAddress)
        return nullptr;
    auto* slot = static_cast<const char**>(slotAddress);
    const char* path = *slot;
    *slot = nullptr;
    return path;
}

void FilterPluginMain(int16_t selector, FilterRecord* record, intptr_t*, int16_t* result)
{
    int16_t unused = noErr;
    int16_t& answer = result ? *result : unused;
    try {
        WriteLaunchBanner(selector);
        answer = noErr;
        if (selector == filterSelectorStart && record)
            answer = Start(record);
    } catch (const std::bad_alloc&) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        // The throw skipped the release at the end of Start, so it is made up for here.
        ReleaseHostSuites();
        answer = memFullErr;
    } catch (...) {
        LUMAK_LOG_ERROR(kLumakErrUnexpected);
        ReleaseHostSuites();
        answer = userCanceledErr;
    }
    // With the about selector the host passes a different record type in this parameter, so it
    // must not be written to as a FilterRecord.
    if (selector != filterSelectorAbout && record)
        ClearTileRectangles(*record);
}

static_assert(std::is_same_v<decltype(&FilterPluginMain), FilterPluginMainProc>);
