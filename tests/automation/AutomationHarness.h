#pragma once
// The image editor's build of the automation plug-in, the hidden plug-ins and the filter's
// stand-in loaded into the emulated host joined to the layered fake document, and one call of the
// automation entry as the host makes it.

#include <cstdint>
#include <string>
#include <vector>

#include "InjectingEditorHost.h"
#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"
#include "pluginapi/SPBasic.h"

namespace kvtest {

// The stand-in's values (FilterStandIn.cpp).
enum StandInValue { kStandInAnswer, kStandInAmount, kStandInWriteMask, kStandInStarts, kStandInAbove,
                    kStandInBelow, kStandInMask, kStandInBelowSum, kStandInAmountUsed };

class AutomationHarness {
public:
    AutomationHarness();

    PSEntryPoint* Automation() const;
    void SetStandIn(StandInValue what, int64_t value) const;
    int64_t StandIn(StandInValue what) const;

    // Calls the entry with a message carrying `basic` (none when null) and the action parameters;
    // the descriptor the entry leaves in them is kept in `recorded` (freed with the harness).
    int32_t Call(const char* caller, const char* selector, const SPBasicSuite* basic,
                 int32_t playInfo = plugInDialogSilent);
    // "Do It" with the layered host's basic suite, with `given` (which the call takes over) as the
    // action descriptor.
    int32_t DoIt(EditorHost& host, PIActionDescriptor given = nullptr);

    PIActionDescriptor recorded = nullptr;

    ~AutomationHarness();
};

// The log's text since it was last cleared.
std::string LogText();

} // namespace kvtest
