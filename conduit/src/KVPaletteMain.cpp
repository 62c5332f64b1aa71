/*
 * Runs the conduit for a single command-line request. KVPaletteMain first makes sure no other
 * conduit is active, then resets the log, opens the program's bundle, fills the shared argument
 * list from argv and lets the launch proxy do the work. The log is reset only after the instance
 * check, so a second process does not wipe the log of the first. The shared argument list, model
 * and controller are destroyed at the end, while the lock and the registration stay until the
 * process exits.
 */
#include "conduit/KVPaletteMain.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "conduit/KVArgList.h"
#include "conduit/KVLaunchProxy.h"
#include "conduit/KVPaletteController.h"
#include "conduit/KVPaletteModel.h"
#include "platform/Bundle.h"
#include "platform/SingleInstanceLock.h"
#include "platform/Workspace.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"
#include "ui/QtApplication.h"

namespace {

constexpr int kOK = 0;
constexpr int kErrCreateFailed = 1002;
constexpr int kErrArguments = 1005;
constexpr int kErrCancelled = 1007;
constexpr int kErrNoConnection = 1016;
constexpr int kBroughtOtherToFront = 2000;

constexpr const char* kInstanceName = "KVPalette";
#ifdef NDEBUG
constexpr const char* kBuildKind = "Release";
#else
constexpr const char* kBuildKind = "Debug";
#endif

// Held for the process's life: the single-instance name and the registration by which other
// conduits and the plug-ins find this one.
std::unique_ptr<plat::SingleInstanceLock>& InstanceLock()
{
    static std::unique_ptr<plat::SingleInstanceLock> lock;
    return lock;
}

std::unique_ptr<plat::RequestServer>& Registration()
{
    static std::unique_ptr<plat::RequestServer> server;
    return server;
}

// The program's string tables: its bundle is the folder three levels above the executable
// ("KVPalette.app/Contents/Linux/KVPalette").
void OpenOwnBundle()
{
    std::error_code failed;
    // The kernel's link gives the executable's real path whatever the working directory or argv[0]
    // may be.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failed);
    // Starts with the link's error text, if there was one; Bundle::Open gets the same string for
    // its own failure, so the log entry below serves both cases.
    std::string error = failed.message();
    std::shared_ptr<plat::Bundle> bundle =
        failed ? nullptr : plat::Bundle::Open(executable.parent_path().parent_path().parent_path().string(), &error);
    if (!bundle) {
        LumakErrors::LogEntry("KVPalette::main> The program's bundle cannot be opened: %s\n", error.c_str());
        // Not fatal: the request is still carried out, without the main bundle being set.
        return;
    }
    plat::Bundle::SetMain(bundle);
}

bool RegisterConduit()
{
    plat::RunningApplication identity;
    // ActivateOtherConduit looks for this same identifier, so the two must stay in step or a
    // second process will not find the first.
    identity.bundleIdentifier = std::string(KVSessionPrefs::kDomain);
    identity.name = kInstanceName;
    identity.processID = getpid();
    std::string error;
    // The handler turns down each request by name. Coming to the front does not go through it but
    // through the activation action set below.
    Registration() = plat::RequestServer::Start(
        identity, [](const plat::WorkspaceRequest& request) {
            return plat::WorkspaceReply{false, "KVPalette takes no request \"" + request.verb + "\""};
        },
        &error);
    if (!Registration()) {
        LumakErrors::LogEntry("EnforceSingleAppInstance> The conduit cannot be registered: %s\n", error.c_str());
        return false;
    }
    Registration()->SetActivationAction(ui::RaiseFrontWindowSoon);
    return true;
}

// Brings the first other running conduit to the front; false when there is none.
bool ActivateOtherConduit()
{
    for (const plat::RunningApplication& application : plat::RunningApplications()) {
        // The process ID test keeps this process from taking itself for the other conduit.
        if (application.bundleIdentifier == KVSessionPrefs::kDomain && application.processID != getpid()) {
            plat::ActivateApplication(application);
            return true;
        }
    }
    return false;
}

// The count is the whole of argc, with the program name, session ID and verb included.
// GET_SETTINGS with 4 therefore has one argument of its own, argv[3]. The store functions index
// argv without checks and rely on the count having been compared first.
struct VerbShape {
    const char* verb;
    int argumentCount;
    void (*store)(KVArgList& arguments, char** argv);
};

constexpr VerbShape kVerbs[] = {
    {"GET_SETTINGS", 4, [](KVArgList& arguments, char** argv) { arguments.SetXMLOutputPath(argv[3]); }},
    {"PROCESS_IMAGE", 7,
     [](KVArgList& arguments, char** argv) {
         // Only the exact text "true" turns the dialog on; "TRUE" or "1" means a silent run.
         arguments.showUI = std::strcmp(argv[3], "true") == 0;
         arguments.SetImagePath(argv[4]);
         arguments.SetPresetPath(argv[5]);
         arguments.SetSmartObjectImagePath(argv[6]);
     }},
    {"GET_PRESET_LIST", 4, [](KVArgList& arguments, char** argv) { arguments.SetXMLOutputPath(argv[3]); }},
    {"TOUCH_IMAGE", 4, [](KVArgList& arguments, char** argv) { arguments.SetImagePath(argv[3]); }},
};

// Stores the verb's arguments: 0, or 1005 (logged) for an unknown verb or a wrong count.
int StoreVerbArguments(KVArgList& arguments, int argc, char** argv)
{
    for (const VerbShape& shape : kVerbs) {
        // Reads argv[2], so the caller must have made sure that argc is above 2.
        if (std::strcmp(argv[2], shape.verb) != 0)
            continue;
        if (argc != shape.argumentCount) {
            LumakErrors::LogEntry("KVPalette::main> Incorrect number of arguments for %s verb! Got %d, should be %d\n",
                                  shape.verb, argc, shape.argumentCount);
            return kErrArguments;
        }
        shape.store(arguments, argv);
        return kOK;
    }
    LumakErrors::LogEntry("KVPalette::main> The verb \"%s\" is not valid!\n", argv[2]);
    return kErrArguments;
}

// Returns the proxy's own result, or 1005 for bad arguments and 1002 when a shared object is not
// available. The session ID and the verb are stored before the verb is checked, so they are set
// even when it is then refused.
int CarryOutRequest(int argc, char** argv)
{
    if (argc <= 2) {
        LumakErrors::LogEntry("KVPalette::main> Incorrect number of arguments! Got %d, should be at least %d\n", argc,
                              3);
        return kErrArguments;
    }
    KVArgList* arguments = KVArgList::SharedInstance();
    if (!arguments) {
        LUMAK_LOG_ERROR(kErrCreateFailed);
        return kErrCreateFailed;
    }
    arguments->SetSessionID(argv[1]);
    arguments->SetMessage(argv[2]);
    if (int result = StoreVerbArguments(*arguments, argc, argv); result != kOK)
        return result;
    KVLaunchProxy* proxy = KVLaunchProxy::SharedInstance();
    if (!proxy) {
        LUMAK_LOG_ERROR(kErrCreateFailed);
        return kErrCreateFailed;
    }
    return proxy->Run();
}

} // namespace

// Returns 0 when this process may go on, 2000 when another conduit was brought forward and 1016
// when the lock or the registration failed.
int EnforceSingleAppInstance()
{
    plat::SingleInstanceLock::Outcome outcome = plat::SingleInstanceLock::Outcome::Unavailable;
    std::string error;
    std::unique_ptr<plat::SingleInstanceLock> lock = plat::SingleInstanceLock::Acquire(kInstanceName, outcome, &error);
    switch (outcome) {
    case plat::SingleInstanceLock::Outcome::Unavailable:
        LumakErrors::LogEntry("EnforceSingleAppInstance> The single-instance lock cannot be made: %s\n", error.c_str());
        LUMAK_LOG_ERROR(kErrNoConnection);
        return kErrNoConnection;
    case plat::SingleInstanceLock::Outcome::HeldElsewhere:
        if (ActivateOtherConduit())
            return kBroughtOtherToFront;
        // The name is taken but no other conduit is listed, for instance because its holder has
        // not registered yet. This process then carries on without the lock.
        LumakErrors::LogEntry("EnforceSingleAppInstance> Unknown state!\n");
        break;
    case plat::SingleInstanceLock::Outcome::Acquired:
        // Moved into process-long storage; as a local the lock would end with this function.
        InstanceLock() = std::move(lock);
        break;
    }
    if (!RegisterConduit()) {
        LUMAK_LOG_ERROR(kErrNoConnection);
        return kErrNoConnection;
    }
    return kOK;
}

std::string KVPaletteBanner(time_t launched)
{
    return std::string("============ KVPalette (") + kBuildKind + ") Launched " + LumakErrors::LaunchTime(launched);
}

int KVPaletteMain(int argc, char** argv)
{
    const time_t launched = std::time(nullptr);
    LumakErrors::CreateLogFolder();
    if (const int guard = EnforceSingleAppInstance(); guard != kOK) {
        if (guard == kBroughtOtherToFront)
            LumakErrors::LogEntry("KVPalette::main> another conduit is running: it was brought to the front\n");
        else
            LUMAK_LOG_ERROR(guard);
        // The caller sees 1007 for a refused start of either kind; the log tells them apart.
        return kErrCancelled;
    }
    LumakErrors::ResetErrorLog(KVPaletteBanner(launched).c_str());
    OpenOwnBundle();
    const int result = CarryOutRequest(argc, argv);
    KVArgList::Destroy();
    KVPaletteModel::Destroy();
    KVPaletteController::Destroy();
    return result;
}
