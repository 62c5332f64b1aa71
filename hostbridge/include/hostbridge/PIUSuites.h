#pragma once
// The host suites of this plug-in module. Each is acquired from the host's basic suite on its
// first use and kept until the plug-in entry releases all of them together before it returns to
// the host. Every module has its own copy of these values. Main thread only.

#include <cstdint>

#include "pluginapi/ASZStringSuite.h"
#include "pluginapi/PIActions.h"
#include "pluginapi/PIBufferSuite.h"
#include "pluginapi/PIColorSpaceSuite.h"
#include "pluginapi/PIHandleSuite.h"
#include "pluginapi/PIUIHooksSuite.h"
#include "pluginapi/SPBasic.h"

// The host's basic suite for the current call: set by the plug-in entry from the filter record's
// sSPBasic or from the automation message; null when the host offers none.
extern const SPBasicSuite* gSPBasicSuite;
// The plug-in reference of the current call, which the host's name of the plug-in is asked with.
extern SPPluginRef gPluginRef;

class PIUSuiteHolder {
public:
    constexpr PIUSuiteHolder(const char* name, int32_t version) : name_(name), version_(version) {}
    PIUSuiteHolder(const PIUSuiteHolder&) = delete;
    PIUSuiteHolder& operator=(const PIUSuiteHolder&) = delete;

    // The suite's table, acquired now when it is not yet held. A failed acquisition throws the
    // host's error as an unsigned int ('Parm' without a basic suite) and is tried again next time.
    const void* Table();

    // Gives the suite back to the basic suite that gave it; nothing when it is not held.
    void Release();

    bool IsAcquired() const { return table_ != nullptr; }
    SPErr LastResult() const { return lastResult_; }

private:
    const char* name_;
    int32_t version_;
    const void* table_ = nullptr;
    const SPBasicSuite* acquiredFrom_ = nullptr;
    SPErr lastResult_ = 0;
};

// A holder that answers its suite's own table type.
template <typename Suite>
class PIUSuite : public PIUSuiteHolder {
public:
    using PIUSuiteHolder::PIUSuiteHolder;
    const Suite* operator->() { return static_cast<const Suite*>(Table()); }
};

extern PIUSuite<PSActionDescriptorProcs> sPSActionDescriptor;
extern PIUSuite<PSActionReferenceProcs> sPSActionReference;
extern PIUSuite<PSActionControlProcs> sPSActionControl;
extern PIUSuite<PSActionListProcs> sPSActionList;
extern PIUSuite<PSUIHooksSuite1> sPSUIHooks;
extern PIUSuite<ASZStringSuite> sASZString;
extern PIUSuite<PSHandleSuite2> sPSHandle;
extern PIUSuite<PSColorSpaceSuite1> sPSColorSpace;
extern PIUSuite<PSBufferSuite1> sPSBuffer;

// Releases every suite the holders above acquired.
void PIUSuitesRelease();
