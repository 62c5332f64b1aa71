/*
 * Keeps the single progress window of a launch behind static calls. Show creates it on demand,
 * SetMessage and MoveBack act only on an existing one, and Hide closes and deletes it, so a later
 * Show makes a new one. With m_dontShow set no window is created, and calls that find none
 * succeed. ForEngine offers the engine the same window through its own interface.
 */
#include "launch/KVLaunchProgress.h"

#include "engine/KVRenderProgress.h"
#include "launch/KVDialogControllerSeam.h"
#include "launch/KVDialogServices.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

bool KVLaunchProgress::m_dontShow = false;
// Borrowed: DoMainDialog sets it, and its teardown clears it before the controller is deleted.
KVDialogControllerSeam* KVLaunchProgress::m_controller = nullptr;
std::unique_ptr<KVLaunchProgressWindow> KVLaunchProgress::sWindow;

namespace {

class EngineProgress final : public KVRenderProgress {
public:
    int Create() override { return KVLaunchProgress::Create(); }
    int Show() override { return KVLaunchProgress::Show(); }
    int SetMessage(const char* text) override { return KVLaunchProgress::SetMessage(text); }
    int Hide() override { return KVLaunchProgress::Hide(); }
};

} // namespace

KVRenderProgress& KVLaunchProgress::ForEngine()
{
    static EngineProgress progress;
    return progress;
}

int KVLaunchProgress::Create()
{
    if (m_dontShow || sWindow)
        return 0;
    if (KVDialogServices* services = KVDialogServices::Installed())
        sWindow = services->NewLaunchProgressWindow();
    // Missing services and a window that could not be made end in the same code.
    if (!sWindow) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    return 0;
}

int KVLaunchProgress::Show()
{
    if (m_dontShow)
        return 0;
    if (int result = Create())
        return result;
    sWindow->Show();
    return 0;
}

int KVLaunchProgress::Hide()
{
    if (!sWindow)
        return 0;
    sWindow->Close();
    sWindow.reset();
    // Reached only when a window was really closed, so repeated calls to Hide do not keep pulling
    // the controller forward.
    if (m_controller)
        m_controller->BringToFront();
    return 0;
}

int KVLaunchProgress::Destroy()
{
    // Unlike Hide, this drops the window without calling Close and leaves the controller where it
    // is.
    sWindow.reset();
    return 0;
}

int KVLaunchProgress::MoveBack()
{
    if (sWindow)
        sWindow->MoveBack();
    return 0;
}

int KVLaunchProgress::SetMessage(const char* text)
{
    if (!sWindow)
        return 0;
    // Checked after the window, so an empty text is an error only while a window exists.
    if (!text || !*text) {
        LUMAK_LOG_ERROR(kLumakErrParam);
        return kLumakErrParam;
    }
    return sWindow->SetMessage(text);
}
