/*
 * Carries one launch from the filter record to the end of the dialog or the silent playback.
 * DoMainDialog settles the preset path, decides whether progress may show, builds the model and
 * then the controller, and lends both to the build's run step in a KVRunContext. A LaunchScope
 * owns them, so a return or an exception after its construction goes through one teardown.
 * Failures found here are logged through Fail; the run step's code is returned as it comes.
 */
#include "launch/DoMainDialog.h"

#include <memory>
#include <new>
#include <string>

#include "engine/KVMainDialogModel.h"
#include "launch/KVDialogServices.h"
#include "launch/KVLaunchProgress.h"
#include "launch/LumakPhotoshopUtils.h"
#include "launch/RunMainDialog.h"
#include "shared/KVFilterBuild.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakErrors.h"
#include "shared/LumakGLContext.h"
#include "shared/LumakResultCodes.h"

unsigned gFilterHostVersion = 0;

namespace {

// What one launch holds; whatever way the launch ends, its teardown runs: the controller and
// the model deleted, the host's windows back, the progress window gone, the entry's OpenGL
// context current again.
class LaunchScope {
public:
    LaunchScope() : glContext_(LumakGLContext::Current()) {}
    ~LaunchScope()
    {
        // Cleared first, since Hide below would otherwise bring a deleted controller to the front.
        KVLaunchProgress::m_controller = nullptr;
        // The controller may hold the raw model pointer the run step gave it, so it goes before
        // the model.
        controller.reset();
        model.reset();
        // Does nothing when no window was hidden, or when a failed step has already shown them:
        // the list of hidden windows is empty then.
        LumakPhotoshopUtils::showHideHostWindows(true, gFilterHostVersion);
        KVLaunchProgress::Hide();
        glContext_.Restore();
    }
    LaunchScope(const LaunchScope&) = delete;
    LaunchScope& operator=(const LaunchScope&) = delete;

    std::unique_ptr<KVMainDialogModel> model;
    std::unique_ptr<KVDialogControllerSeam> controller;

private:
    LumakGLContext glContext_;
};

// The model, or null with the code: out of memory, or the host's refusal of a suite the model
// needs.
std::unique_ptr<KVMainDialogModel> NewModel(FilterRecord* record, int& code)
{
    try {
        return std::make_unique<KVMainDialogModel>(record);
    } catch (const std::bad_alloc&) {
        code = kLumakErrOutOfMemory;
    } catch (unsigned hostCode) {
        // A refused suite arrives as a thrown unsigned. Exceptions of other types are not caught
        // here and pass through to DoMainDialog's caller.
        code = static_cast<int>(hostCode);
    }
    return nullptr;
}

std::unique_ptr<KVDialogControllerSeam> NewController()
{
    KVDialogServices* services = KVDialogServices::Installed();
    try {
        // Missing services and exhausted memory both come out as null, which DoMainDialog reports
        // as out of memory.
        return services ? services->NewController() : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int Fail(int code)
{
    LUMAK_LOG_ERROR(code);
    return code;
}

} // namespace

int DoMainDialog(const char* presetPath, FilterRecord* record)
{
    if (!record || !KVFilterBuild::Current().runMainDialog)
        return Fail(kLumakErrParam);
    LaunchScope launch;
    // Read before any window is hidden, because hiding and showing both compare this version with
    // a minimum.
    KVFilterBuild::Current().readHostVersion(record, gFilterHostVersion);

    // Declared outside the if, since presetPath may point into it until the run step returns.
    std::string recordedPath;
    if (!presetPath) {
        // Asked only when no path was handed over, so a handed-over path wins. A refused path ends
        // the launch instead of running it without the preset the action recorded.
        switch (LumakPhotoshopUtils::GetPresetPathFilter(record, recordedPath)) {
        case LumakRecordedPath::Found:
            presetPath = recordedPath.c_str();
            break;
        case LumakRecordedPath::Refused:
            return Fail(kLumakErrBadParameter);
        case LumakRecordedPath::None:
            break;
        }
    }

    // Assigned on every launch, as the flag is static and would keep the previous launch's value,
    // and before the first Show, which reads it.
    KVLaunchProgress::m_dontShow =
        record->descriptorParameters && record->descriptorParameters->playInfo == kKVPlayModeSilent;

    int modelCode = 0;
    launch.model = NewModel(record, modelCode);
    if (!launch.model)
        return Fail(modelCode);
    launch.controller = NewController();
    if (!launch.controller)
        return Fail(kLumakErrOutOfMemory);
    KVLaunchProgress::m_controller = launch.controller.get();

    KVLaunchProgress::Show();
    if (int result = KVLaunchProgress::SetMessage(KVStringUtils::GetUTF8("(STR_LAUNCHING_KESTROVANE)")))
        return Fail(result);

    if (int result = launch.model->Init(record->wholeSize.h, record->wholeSize.v, record->imageMode))
        return Fail(result);

    KVRunContext run;
    run.record = record;
    run.presetPath = presetPath;
    run.model = launch.model.get();
    run.controller = launch.controller.get();
    return KVFilterBuild::Current().runMainDialog(&run);
}
