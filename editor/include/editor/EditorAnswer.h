#pragma once
// What the editor answers for an event or a query: a result code and, on success, the result
// descriptor (nullopt: none, the result stays null).

#include <optional>

#include "host/ActionDescriptor.h"
#include "pluginapi/PIActions.h"
#include "pluginapi/PIResultCodes.h"

namespace kveditor {

struct EditorAnswer {
    OSErr result = 0;
    std::optional<ActionItemList> descriptor;
};

} // namespace kveditor
