/*
 * Takes one image through the editor: the file is checked, opened by a script, worked on by the
 * plug-in through a second script, and then the catalogue is brought forward again. Both scripts
 * depend on the shared palette model, which gives the editor flavour and the way the document is
 * opened. The first failing step ends the run with its code. Launch pauses and script runs take
 * their time from one replaceable clock.
 */
#include "conduit/KVLaunchProxy.h"

#include <cstdint>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conduit/KVArgList.h"
#include "conduit/KVPaletteModel.h"
#include "conduit/KVPhotoshopFlavors.h"
#include "platform/Workspace.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"

namespace {

constexpr int kOK = 0;
constexpr int kErrCreateFailed = 1002;
constexpr int kErrModelMissing = 1003;
constexpr int kErrNotDrivable = 1005;
constexpr int kErrCancelled = 1007;
constexpr int kErrNotFound = 1016;

bool IsPlainASCII(const std::string& text)
{
    // The bytes are read as unsigned char because 0xC3, say, would be negative as a signed char
    // and pass the 0x7F test.
    for (unsigned char byte : text)
        if (byte == 0 || byte > 0x7F)
            return false;
    return true;
}

bool NamesReadableFile(const char* path)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    // A folder can be opened read-only too, so a successful open is not enough and the type has to
    // be checked.
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    return regular;
}

// The model and the application name of its editor flavour: 0; 1003 without a model, 1005 for a
// flavour that cannot be driven (logged).
int EditorApplication(KVPaletteModel*& model, const char*& name)
{
    model = KVPaletteModel::SharedInstance();
    if (!model) {
        LUMAK_LOG_ERROR(kErrModelMissing);
        return kErrModelMissing;
    }
    name = KVPhotoshopFlavors::ApplicationName(model->EditWithApp);
    if (!name) {
        LUMAK_LOG_ERROR(kErrNotDrivable);
        return kErrNotDrivable;
    }
    return kOK;
}

} // namespace

// Built on first use from the steady clock, so a change of the system's date does not stretch or
// cut a wait. The reference leads to the one shared object, which SetClock overwrites.
plat::ScriptRunner::Clock& KVLaunchProxy::Clock()
{
    static plat::ScriptRunner::Clock clock{
        [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); },
        [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }};
    return clock;
}

void KVLaunchProxy::SetClock(plat::ScriptRunner::Clock clock) { Clock() = std::move(clock); }

// Writes path only on success. Returns 1005 for a flavour without a name, 1016 when the
// application is not found and 1003 when its path holds a byte outside 1 to 0x7F.
int KVLaunchProxy::FindApplicationPath(int flavour, std::string& path)
{
    LumakErrors::LogEntry("KVLaunchProxy::FindApplicationPath> finding app ID = %d\n", flavour);
    const char* name = KVPhotoshopFlavors::ApplicationName(flavour);
    if (!name)
        return kErrNotDrivable;
    const std::string found = plat::FullPathForApplication(name);
    if (found.empty()) {
        LUMAK_LOG_ERROR(kErrNotFound);
        return kErrNotFound;
    }
    if (!IsPlainASCII(found)) {
        LUMAK_LOG_ERROR(kErrModelMissing);
        return kErrModelMissing;
    }
    path = found;
    return kOK;
}

// An editor that already runs is left alone and costs no pause. A failed launch is logged but
// still gives 0, so the result does not tell whether the editor started.
int KVLaunchProxy::LaunchApplication(const char* applicationPath, const char* /*documentPath*/)
{
    if (plat::RunningApplicationWithPath(applicationPath))
        return kOK;
    std::string error;
    if (!plat::LaunchApplication(applicationPath, &error))
        LumakErrors::LogEntry("KVLaunchProxy::LaunchApplication> %s not launched: %s\n", applicationPath,
                              error.c_str());
    Clock().sleep(kLaunchPauseSeconds);
    return kOK;
}

int KVLaunchProxy::ProcessOneImage(const char* imagePath)
{
    LumakErrors::LogEntry("KVLaunchProxy::ProcessOneImage> this=0x%08x line=%d\n",
                          static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), __LINE__);
    // The editor would only fail on it, perhaps after a dialog; the catalogue gets it back at once.
    if (!NamesReadableFile(imagePath)) {
        LumakErrors::LogEntry("KVLaunchProxy::ProcessOneImage> no readable image file at \"%s\"\n", imagePath);
        LUMAK_LOG_ERROR(kErrNotDrivable);
        return kErrNotDrivable;
    }
    int result = OpenPSDocument(imagePath);
    // The plug-in script works on an open document, so it is run only after the opening succeeded.
    if (result == kOK)
        result = RunPSPlugin();
    if (result != kOK) {
        LUMAK_LOG_ERROR(result);
        return result;
    }
    LumakErrors::LogEntry("KVLaunchProxy::ProcessOneImage> User pressed apply...\n");
    // The result is dropped because a cancelled session must still be able to report 1007; the
    // last call of this method is the one that reports a missing catalogue.
    HandBackToCatalogue();
    // The stored session state is consulted only when the dialog was shown; a silent run goes
    // straight to the final hand-back.
    if (KVArgList::SharedInstance()->showUI) {
        int32_t state = 0;
        const int read = KVSessionPrefs().getInt(KVSessionPrefs::kSessionState, state);
        if (read != kOK) {
            LUMAK_LOG_ERROR(read);
            return read;
        }
        if (state == KVSessionPrefs::kStateCancelled) {
            HandBackToCatalogue();
            return kErrCancelled;
        }
    }
    return HandBackToCatalogue();
}

int KVLaunchProxy::OpenPSDocument(const char* imagePath)
{
    KVPaletteModel* model = nullptr;
    const char* application = nullptr;
    if (int failure = EditorApplication(model, application); failure != kOK)
        return failure;
    const std::string url = ImageURL(imagePath);
    // An empty URL is how ImageURL reports a path that is too long; no script is built from it.
    if (url.empty()) {
        LumakErrors::LogEntry("KVLaunchProxy::OpenPSDocument> the image path is too long for the editor: \"%s\"\n",
                              imagePath);
        LUMAK_LOG_ERROR(kErrCreateFailed);
        return kErrCreateFailed;
    }
    return RunScript(OpenDocumentScript(application, url, model->EditTarget, model->EditAsSmartObject));
}

// Looks up the model and flavour afresh instead of relying on OpenPSDocument, and so can fail with
// 1003 or 1005 on its own account.
int KVLaunchProxy::RunPSPlugin()
{
    KVPaletteModel* model = nullptr;
    const char* application = nullptr;
    if (int failure = EditorApplication(model, application); failure != kOK)
        return failure;
    return RunScript(RunPluginScript(application));
}

// Each script failure becomes 1002; the runner's own explanation goes only to the log.
int KVLaunchProxy::RunScript(const std::string& text)
{
    plat::ScriptRunner runner(Clock());
    std::string error;
    if (!runner.Run(text, &error)) {
        LumakErrors::LogEntry("KVLaunchProxy::RunScript> no result: %s\n", error.c_str());
        LUMAK_LOG_ERROR(kErrCreateFailed);
        return kErrCreateFailed;
    }
    return kOK;
}
