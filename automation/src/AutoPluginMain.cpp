// The automation entry, compiled into each build of the plug-in: KV_APERTURE_AUTOMATION is 1 in
// the emulated host's build (no preference, no modifier keys, no caches, no conduit) and 0 in
// the image editor's.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <type_traits>

#include "automation/KVAutomationDocument.h"
#include "automation/KVAutomationEditMode.h"
#include "automation/KVAutomationText.h"
#include "automation/KVFilterEventPlayer.h"
#include "dialog/LumakToolbox.h"
#include "hostbridge/ExLibICCClient.h"
#include "hostbridge/PIUSuites.h"
#include "hostbridge/SuspendHistory.h"
#include "launch/FilterPluginMain.h"
#include "platform/ResourceMap.h"
#include "pluginapi/PIResultCodes.h"
#include "pluginapi/SPBasic.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

#if !KV_APERTURE_AUTOMATION
#include "automation/KVMaskChannel.h"
#include "automation/PrepareDestinationLayer.h"
#include "dialog/KVErrorDialog.h"
#include "hostbridge/KVConduitUtils.h"
#include "hostbridge/LumakModel.h"
#include "hostbridge/PSActionsDocuments.h"
#include "hostbridge/PSActionsShared.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakUtils.h"
#endif

extern "C" PI_EXPORT int32_t AutoPluginMain(const char* caller, const char* selector, void* message);

namespace {

PSActionsPlugInMessage* gMessage = nullptr;

constexpr int kRefused = userCanceledErr;

struct EditRun : SuspendHistoryData {
    int mode = kEditModeCurrentLayer;
    PIActionParameters* parameters = nullptr;
};

void WriteLaunchBanner(const char* selector)
{
    char text[128];
    std::snprintf(text, sizeof text, "Kestrovane2Automation [%s]", selector ? selector : "");
    LumakErrors::LaunchMessage(text, true);
}

bool Equal(const char* a, const char* b) { return gSPBasicSuite->IsEqual(a, b) != 0; }

int16_t DoAbout()
{
    const plat::ResourceMapRef remembered = plat::CurrentResourceMap();
    LumakAboutProduct(kAutomationBundleIdentifier, kAutomationStringsTable);
    plat::UseResourceMap(remembered);
    return 0;
}

// The code a stray exception stands for; logged. Nothing may unwind into the host.
int32_t ResultOfException() noexcept
{
    try {
        throw;
    } catch (unsigned hostError) {
        LUMAK_LOG_ERROR(static_cast<int>(hostError));
        return static_cast<int32_t>(hostError);
    } catch (const std::bad_alloc&) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return memFullErr;
    } catch (...) {
        LUMAK_LOG_ERROR(kLumakErrUnexpected);
        return kLumakErrFailed;
    }
}

#if !KV_APERTURE_AUTOMATION
struct CacheRelease {
    void operator()(LumakPSImageCache* cache) const { LumakPSImageCache::Release(cache); }
};
using OwnedCache = std::unique_ptr<LumakPSImageCache, CacheRelease>;

// The filter event with the merged layers around the target and, unless the host is Elements, a
// cache for the focus mask; a mask the filter wrote is kept in a new channel.
int32_t PlayWithCaches(PIActionParameters& parameters, bool elements)
{
    LumakModel model(nullptr);
    LumakPSImageCache* above = nullptr;
    LumakPSImageCache* below = nullptr;
    model.GetSurroundingLayers(above, below);
    OwnedCache mask(elements ? nullptr : new LumakPSImageCache(-1, false));
    const int result = PlayKestrovaneFilterEvent(parameters, {above, below, mask.get()});
    if (result == 0 && mask && mask->GetData(0))
        StoreMaskChannel(*mask);
    return result;
}
#endif

// The run's edit: the destination layer, then the filter event.
int32_t Edit(int mode, PIActionParameters& parameters)
{
#if KV_APERTURE_AUTOMATION
    (void)mode;
    return PlayKestrovaneFilterEvent(parameters, {});
#else
    const bool elements = isHostPhotoshopElements();
    int depth = 8;
    if (elements && GetImageDepth(depth) == 0 && depth != 8) {
        KVErrorDialog::DoAlert(AutomationText("(STR_PS_ELEMENTS_NO_16_BIT)").c_str());
        return kRefused;
    }
    if (const int prepared = PrepareDestinationLayer(mode))
        return prepared;
    return PlayWithCaches(parameters, elements);
#endif
}

// The history-state callback: the host runs it inside one state named after the plug-in.
int32_t DoKestrovane(void* data)
{
    auto* run = static_cast<EditRun*>(data);
    try {
        run->result = Edit(run->mode, *run->parameters);
    } catch (...) {
        run->result = ResultOfException();
    }
    return run->result;
}

int EditMode()
{
#if KV_APERTURE_AUTOMATION
    return kEditModeCurrentLayer;
#else
    return EditModeWithKeys(EditModeFromPreference(), LumakUtils::modifierKeys());
#endif
}

// Whatever the run's end, the slot of a preset handed over for it must not outlive it.
void ClearPresetHandOffSlot()
{
    void* slot = nullptr;
    if (ExLibICCLookup(kKVPresetHandOffKey, &slot) && slot)
        *static_cast<const char**>(slot) = nullptr;
}

int32_t HandBackToConduit(int32_t result)
{
#if KV_APERTURE_AUTOMATION
    return result;
#else
    if (!KVConduitUtils::IsConduitProcessingImage())
        return result;
    if (result != 0) {
        CloseDocument();
        return result;
    }
    const int saved = KVConduitUtils::SaveDocumentForConduit();
    if (saved != 0)
        LUMAK_LOG_ERROR(saved);
    return saved;
#endif
}

int32_t DoIt()
{
    gPluginRef = gMessage->d.self;
    int32_t result = 0;
    try {
        result = CheckDocumentForKestrovane();
        if (result == 0) {
            // A host that gives no action parameters records nothing: the filter's answer goes.
            PIActionParameters unrecorded{plugInDialogDisplay, 0, nullptr};
            EditRun run;
            run.mode = EditMode();
            run.parameters = gMessage->actionParameters ? gMessage->actionParameters : &unrecorded;
            result = SuspendHistory(DoKestrovane, &run);
            if (unrecorded.descriptor)
                sPSActionDescriptor->Free(unrecorded.descriptor);
        }
    } catch (...) {
        result = ResultOfException();
    }
    ClearPresetHandOffSlot();
    return HandBackToConduit(result);
}

int32_t Dispatch(const char* caller, const char* selector)
{
    if (Equal(caller, kSPAccessCaller)) {
        if (Equal(selector, kSPAccessReloadSelector))
            return 0;
        if (Equal(selector, kSPAccessUnloadSelector)) {
            PIUSuitesRelease();
            return 0;
        }
    } else if (Equal(caller, kSPInterfaceCaller)) {
        if (Equal(selector, kSPInterfaceAboutSelector))
            return DoAbout();
        if (Equal(selector, kSPInterfaceStartupSelector) || Equal(selector, kSPInterfaceShutdownSelector))
            return 0;
    } else if (Equal(caller, kPSPhotoshopCaller) && Equal(selector, kPSDoIt)) {
        return DoIt();
    }
    return kSPBadMessageError;
}

} // namespace

int32_t AutoPluginMain(const char* caller, const char* selector, void* message)
{
    try {
        WriteLaunchBanner(selector);
        gSPBasicSuite = nullptr;
        gMessage = static_cast<PSActionsPlugInMessage*>(message);
        if (!gMessage || !gMessage->d.basic || !gMessage->d.basic->IsEqual || !caller || !selector)
            return kSPBadMessageError;
        gSPBasicSuite = gMessage->d.basic;
        return Dispatch(caller, selector);
    } catch (...) {
        return ResultOfException();
    }
}

static_assert(std::is_same_v<decltype(&AutoPluginMain), AutoPluginMainProc>);
