/*
 * Holds the host function tables that the plug-in's host calls go through. Each suite is a global
 * holder that gets its table when Table() is first called, since gSPBasicSuite starts out null.
 * That pointer must therefore be set before the first suite is used, and PIUSuitesRelease() gives
 * back whatever was acquired.
 */
#include "hostbridge/PIUSuites.h"

#include "pluginapi/PIResultCodes.h"

const SPBasicSuite* gSPBasicSuite = nullptr;
SPPluginRef gPluginRef = nullptr;

PIUSuite<PSActionDescriptorProcs> sPSActionDescriptor{kPSActionDescriptorSuite,
                                                      kPSActionDescriptorSuiteVersion2};
PIUSuite<PSActionReferenceProcs> sPSActionReference{kPSActionReferenceSuite,
                                                    kPSActionReferenceSuiteVersion2};
PIUSuite<PSActionControlProcs> sPSActionControl{kPSActionControlSuite, kPSActionControlSuiteVersion3};
PIUSuite<PSActionListProcs> sPSActionList{kPSActionListSuite, kPSActionListSuiteVersion1};
PIUSuite<PSUIHooksSuite1> sPSUIHooks{kPSUIHooksSuite, kPSUIHooksSuiteVersion1};
PIUSuite<ASZStringSuite> sASZString{kASZStringSuite, kASZStringSuiteVersion1};
PIUSuite<PSHandleSuite2> sPSHandle{kPSHandleSuite, kPSHandleSuiteVersion2};
PIUSuite<PSColorSpaceSuite1> sPSColorSpace{kPSColorSpaceSuite, kPSColorSpaceSuiteVersion1};
PIUSuite<PSBufferSuite1> sPSBuffer{kPSBufferSuite, kPSBufferSuiteVersion1};

const void* PIUSuiteHolder::Table()
{
    if (table_)
        return table_;
    if (!gSPBasicSuite) {
        lastResult_ = kSPNoBasicSuiteError;
        throw static_cast<unsigned>(kSPNoBasicSuiteError);
    }
    const void* table = nullptr;
    lastResult_ = gSPBasicSuite->AcquireSuite(name_, version_, &table);
    // A zero result without a table also counts as failure, so a cached table_ is non-null.
    if (lastResult_ != 0 || !table)
        throw static_cast<unsigned>(lastResult_ != 0 ? lastResult_ : kSPSuiteNotFoundError);
    table_ = table;
    // Remembered so that Release() returns the suite to where it came from, even if the global
    // changes later.
    acquiredFrom_ = gSPBasicSuite;
    return table_;
}

void PIUSuiteHolder::Release()
{
    if (!table_)
        return;
    acquiredFrom_->ReleaseSuite(name_, version_);
    table_ = nullptr;
    acquiredFrom_ = nullptr;
}

void PIUSuitesRelease()
{
    // A suite defined above must also be listed here, or it is not given back.
    PIUSuiteHolder* const holders[] = {
        &sPSActionDescriptor, &sPSActionReference, &sPSActionControl, &sPSActionList, &sPSUIHooks,
        &sASZString, &sPSHandle, &sPSColorSpace, &sPSBuffer,
    };
    for (PIUSuiteHolder* holder : holders)
        holder->Release();
}
