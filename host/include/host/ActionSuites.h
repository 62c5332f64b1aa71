#pragma once
// The action descriptor (version 2), reference (version 2) and control (version 3) suites that the
// host offers through its basic suite, and the list suite (version 1) of a test host. Descriptors live in memory as item lists; descriptor
// handles are real handles of the process. Every procedure stops exceptions at the boundary:
// running out of memory answers memFullErr, anything else 1.

#include "pluginapi/PIActions.h"
#include "pluginapi/PIResultCodes.h"

extern const PSActionDescriptorProcs gPSActionDescriptorSuite;
extern const PSActionReferenceProcs gPSActionReferenceSuite;
extern const PSActionControlProcs gPSActionControlSuite;
// Offered by a test host only; so are the descriptor suite's PutList and GetList.
extern const PSActionListProcs gPSActionListSuite;

// The suites' failure answer: a missing item, a null or bad argument, an operation not offered.
inline constexpr OSErr kActionFailed = 1;

// The answers 'PARM' and '!IMP' squeezed into the suites' 16-bit results (their low 16 bits).
inline constexpr OSErr kActionBadParameter = static_cast<OSErr>(kSPBadParameterError & 0xFFFF);
inline constexpr OSErr kActionUnimplemented = static_cast<OSErr>(kSPUnimplementedError & 0xFFFF);
