/*
 * Picks a handler by the verb in the argument list and returns that handler's result code. The
 * settings request runs the palette, writes the model's XML answer and launches the chosen editor;
 * the image request writes session values before and after ProcessOneImage. Handlers that get
 * through their work finish in EndCheck, which lets the result stand only while the catalogue
 * runs.
 */
#include "conduit/KVLaunchProxy.h"

#include <cstring>

#include <sys/time.h>

#include "conduit/KVArgList.h"
#include "conduit/KVPaletteController.h"
#include "conduit/KVPaletteModel.h"
#include "dialog/LumakErrorDialogController.h"
#include "platform/Bundle.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"
#include "shared/LumakStringUtils.h"

namespace {

constexpr int kOK = 0;
constexpr int kErrCreateFailed = 1002;
constexpr int kErrModelMissing = 1003;
constexpr int kErrArguments = 1005;
constexpr int kErrCancelled = 1007;

// Bounds both the search for an installed editor and the range check on the chosen one, so flavour
// 6, "none of these", is outside it.
constexpr int kLastSettingsFlavour = 5;

// The two flags are written as opposites: UsePreset true stores a false show-UI value, and the
// reverse.
void WriteSettingsSessionValues(const KVPaletteModel& model)
{
    KVSessionPrefs prefs;
    prefs.putBool(KVSessionPrefs::kUsePreset, model.UsePreset);
    prefs.putBool(KVSessionPrefs::kShowPluginUI, !model.UsePreset);
    prefs.putInt(KVSessionPrefs::kSessionState, KVSessionPrefs::kStateSettings);
    prefs.synchronize();
}

// Here the show-UI value comes from the command line, not from the palette model. It must be
// stored before ProcessOneImage, since the plug-ins in the editor read these values.
void WriteProcessStartSessionValues(const KVArgList& arguments)
{
    KVSessionPrefs prefs;
    prefs.putBool(KVSessionPrefs::kShowPluginUI, arguments.showUI);
    prefs.putInt(KVSessionPrefs::kSessionState, KVSessionPrefs::kStateProcessing);
    prefs.putString(KVSessionPrefs::kSmartObjectFilePath, plat::Plist::string(arguments.SmartObjectImagePath()));
    prefs.putString(KVSessionPrefs::kPresetName, plat::Plist::string(arguments.PresetPath()));
    prefs.synchronize();
}

void WriteProcessedSessionState()
{
    KVSessionPrefs prefs;
    prefs.putInt(KVSessionPrefs::kSessionState, KVSessionPrefs::kStateProcessed);
    prefs.synchronize();
}

bool AnyEditorFlavourInstalled()
{
    for (int flavour = 0; flavour <= kLastSettingsFlavour; ++flavour)
        if (KVPaletteModel::PhotoshopFlavorExists(flavour))
            return true;
    return false;
}

} // namespace

KVLaunchProxy* KVLaunchProxy::SharedInstance()
{
    static KVLaunchProxy* proxy = new KVLaunchProxy();
    return proxy;
}

// The handlers use the argument list without a null check of their own, relying on the one made
// here. Verbs match exactly and by case, so an empty or lower-case verb ends as 1005.
int KVLaunchProxy::Run()
{
    KVArgList* arguments = KVArgList::SharedInstance();
    if (!arguments) {
        LUMAK_LOG_ERROR(kErrCreateFailed);
        return kErrCreateFailed;
    }
    const char* verb = arguments->GetMessage();
    if (std::strcmp(verb, "GET_SETTINGS") == 0)
        return RunGetSettings();
    if (std::strcmp(verb, "PROCESS_IMAGE") == 0)
        return RunProcessImage();
    if (std::strcmp(verb, "GET_PRESET_LIST") == 0)
        return RunGetPresetList();
    if (std::strcmp(verb, "TOUCH_IMAGE") == 0)
        return RunTouchImage();
    LumakErrors::LogEntry("KVLaunchProxy::Run> The verb \"%s\" is not valid!\n", verb);
    return kErrArguments;
}

int KVLaunchProxy::RunGetSettings()
{
    KVPaletteModel* model = KVPaletteModel::SharedInstance();
    if (!model) {
        LUMAK_LOG_ERROR(kErrModelMissing);
        return kErrModelMissing;
    }
    // Tested before the palette opens, so nobody fills in settings that no installed editor could
    // use.
    if (!AnyEditorFlavourInstalled()) {
        ShowAlert("STR_PHOTOSHOP_NOT_FOUND");
        return kErrCancelled;
    }
    int result = ShowPalette();
    if (result == kErrCancelled) {
        LumakErrors::LogEntry("KVLaunchProxy::RunGetSettings> the palette was cancelled\n");
        return result;
    }
    if (result != kOK) {
        LUMAK_LOG_ERROR(result);
        return result;
    }
    // The catalogue may have quit while the palette was open. Testing before the save means no
    // answer is written for a reader that has gone.
    if (!IsLightroomRunning()) {
        ShowAlert("STR_LIGHTROOM_NOT_FOUND");
        return kErrCancelled;
    }
    // The model must hold this request's session ID before the answer is saved from it.
    model->SetSessionID(KVArgList::SharedInstance()->SessionID());
    if ((result = model->SaveAsXMLFile()) != kOK) {
        LUMAK_LOG_ERROR(result);
        return result;
    }
    // A choice outside 0 to 5 falls back to flavour 0: 4 stays 4, while 6 or -1 becomes 0.
    const int flavour = model->EditWithApp >= 0 && model->EditWithApp <= kLastSettingsFlavour ? model->EditWithApp : 0;
    std::string applicationPath;
    if ((result = FindApplicationPath(flavour, applicationPath)) != kOK) {
        LUMAK_LOG_ERROR(result);
        return result;
    }
    LaunchApplication(applicationPath.c_str(), nullptr);
    WriteSettingsSessionValues(*model);
    return EndCheck(kOK);
}

int KVLaunchProxy::RunProcessImage()
{
    LumakErrors::LogEntry("KVLaunchProxy::Run> PROCESS_IMAGE\n");
    const KVArgList& arguments = *KVArgList::SharedInstance();
    WriteProcessStartSessionValues(arguments);
    const int result = ProcessOneImage(arguments.ImagePath());
    // A cancel counts as such only with the show-UI flag, and then skips EndCheck, so no alert
    // follows. Without the flag, 1007 is logged like other failures and the request carries on
    // below.
    if (arguments.showUI && result == kErrCancelled) {
        HandBackToCatalogue();
        WriteProcessedSessionState();
        return kErrCancelled;
    }
    // The editor's failures end the request like a success: the log is where they show.
    if (result != kOK)
        LUMAK_LOG_ERROR(result);
    // From here the result is that of the hand-back, not of the image: if ProcessOneImage gave
    // 1002 but the hand-back gives 0 and the catalogue runs, the request returns 0. The processed
    // state is written whichever way the hand-back went.
    const int handedBack = HandBackToCatalogue();
    WriteProcessedSessionState();
    return EndCheck(handedBack);
}

int KVLaunchProxy::RunGetPresetList()
{
    LumakErrors::LogEntry("KVLaunchProxy::Run> GET_PRESET_LIST\n");
    KVPaletteModel* model = KVPaletteModel::SharedInstance();
    if (!model) {
        LUMAK_LOG_ERROR(kErrModelMissing);
        return kErrModelMissing;
    }
    if (int result = model->SavePresetListToXMLFile(); result != kOK) {
        LUMAK_LOG_ERROR(result);
        return result;
    }
    return EndCheck(kOK);
}

int KVLaunchProxy::RunTouchImage()
{
    LumakErrors::LogEntry("KVLaunchProxy::Run> TOUCH_IMAGE\n");
    // Null times set the file's access and modification times to now and leave its contents alone.
    utimes(KVArgList::SharedInstance()->ImagePath(), nullptr);
    return EndCheck(kOK);
}

int KVLaunchProxy::ShowPalette()
{
    KVPaletteModel* model = KVPaletteModel::SharedInstance();
    KVPaletteController* controller = KVPaletteController::SharedInstance();
    if (!model || !controller) {
        LUMAK_LOG_ERROR(kErrModelMissing);
        return kErrModelMissing;
    }
    // Run is reached only after Init returns 0, as the window and model must be in place before
    // the modal session.
    int result = controller->Init();
    if (result != kOK) {
        LUMAK_LOG_ERROR(result);
        return result;
    }
    result = controller->Run();
    // 1007 is the user's own choice, so it goes back to the caller without an error entry.
    if (result != kOK && result != kErrCancelled)
        LUMAK_LOG_ERROR(result);
    return result;
}

// A missing catalogue outweighs whatever came in: both 0 and a failure code turn into 1007 once
// the alert has been shown.
int KVLaunchProxy::EndCheck(int result)
{
    if (IsLightroomRunning())
        return result;
    ShowAlert("STR_LIGHTROOM_NOT_FOUND");
    return kErrCancelled;
}

void KVLaunchProxy::ShowAlert(const char* textKey)
{
    // The shared pointer keeps the bundle alive while both lookups use it through a raw pointer,
    // and the two strings outlive the modal alert.
    const std::shared_ptr<plat::Bundle> bundle = plat::Bundle::WithIdentifier(KVSessionPrefs::kDomain);
    const std::string title = LumakStringUtils::GetUTF8Ex("STR_KESTROVANE_CONDUIT", bundle.get());
    const std::string text = LumakStringUtils::GetUTF8Ex(textKey, bundle.get());
    LumakErrorDialogController alert;
    alert.SetDialogTitle(title.c_str());
    alert.SetErrorDesc(text.c_str());
    alert.DoModal();
}
