#include "apertureedit/ProcessImage.h"

#include <sys/stat.h>

#include <memory>
#include <new>
#include <optional>

#include "host/PSEmulator.h"
#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"
#include "platform/FileRef.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"

namespace {

std::optional<KVApertureEditFailure> gLastFailure;

// A step's own failure: the code is logged and kept, the run answers -1.
int FailStep(int32_t step, int code)
{
    LUMAK_LOG_ERROR(code);
    gLastFailure = KVApertureEditFailure{code, step};
    return -1;
}

// The file's type and creator codes: this system keeps none, so both are 0 once the file is known
// to be a regular file that can be queried.
int ReadFileInformation(const std::string& path, uint32_t& type, uint32_t& creator)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return plat::kFileRefNoSuchFile;
    if (!S_ISREG(status.st_mode))
        return plat::kFileRefBadArgument;
    type = 0;
    creator = 0;
    return 0;
}

int RunSteps(const char* imagePath, const char* automationPluginPath, const char* filterPluginPath,
             PIActionDescriptor descriptor, int32_t playMode)
{
    plat::FileRef reference;
    if (int status = plat::FileRef::Make(imagePath ? imagePath : "", reference))
        return FailStep(kKVEditStepResolve, status);

    const auto automation = std::make_unique<PSPlugin>();
    automation->Load(automationPluginPath);
    const auto filter = std::make_unique<PSPlugin>();
    filter->Load(filterPluginPath);
    const auto emulator = std::make_unique<PSEmulator>();

    uint32_t type = 0;
    uint32_t creator = 0;
    if (int status = ReadFileInformation(reference.path(), type, creator))
        return FailStep(kKVEditStepFileInfo, status);

    // Without the automation entry nothing would apply the effect: fail before the file is loaded,
    // so that it is neither re-encoded nor reported as done.
    const PSEntryPoint* entry = automation->GetEntryPoint(kPSAutomationKind);
    if (!entry)
        return FailStep(kKVEditStepAutomation, -1);

    if (int16_t status = emulator->LoadFile(reference, type, creator))
        return FailStep(kKVEditStepLoad, status);
    if (int32_t status = emulator->CallAutomationPlugin(entry, nullptr, descriptor, playMode))
        return FailStep(kKVEditStepAutomation, status);
    if (int16_t status = emulator->Save())
        return FailStep(kKVEditStepSave, status);
    return 0;
}

} // namespace

int ProcessImage(const char* imagePath, const char* automationPluginPath, const char* filterPluginPath,
                 PIActionDescriptor descriptor, int32_t playMode)
{
    try {
        return RunSteps(imagePath, automationPluginPath, filterPluginPath, descriptor, playMode);
    } catch (int16_t code) {
        LUMAK_LOG_ERROR(code);
        gLastFailure = KVApertureEditFailure{code, kKVEditStepOther};
        return code;
    } catch (const std::bad_alloc&) {
        FailStep(kKVEditStepOther, memFullErr);
        return -1;
    } catch (...) {
        return FailStep(kKVEditStepOther, -1);
    }
}

bool LastProcessFailure(KVApertureEditFailure& failure)
{
    if (!gLastFailure)
        return false;
    failure = *gLastFailure;
    return true;
}
