#pragma once
// The read and write descriptor procedures a test host puts into the descriptor parameters. They
// open and close a descriptor only, which tells a plug-in that the host reads and records
// parameters; the items themselves go through the descriptor suite. Tokens are records of ours,
// freed when closed; a token that is not live is refused with paramErr.

#include "pluginapi/PIDescriptorParameters.h"

// What closing a read token answers when a key the plug-in expected is not in the descriptor.
inline constexpr OSErr kDescriptorParameterMissing = -1715;

extern const ReadDescriptorProcs gReadDescriptorProcs;
extern const WriteDescriptorProcs gWriteDescriptorProcs;
