/*
 * Puts a test's planned refusals in front of the emulated editor: a planned event or property
 * query gets its code at once, and everything else goes on to EditorHost.
 */
#include "InjectingEditorHost.h"

#include "host/ActionDescriptor.h"
#include "host/PSEntryPoint.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace kvtest {

OSErr InjectingEditorHost::Play(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor,
                                int32_t mode)
{
    // Events that belong to a plug-in entry skip both the log and the refusals. A refused event is
    // still logged.
    if (!PSEntryPoint::GetEntryPointFromTypeID(event)) {
        played.push_back(event);
        if (auto refused = refusedEvents.find(event); refused != refusedEvents.end()) {
            if (result)
                *result = nullptr;
            return refused->second;
        }
    }
    return EditorHost::Play(result, event, descriptor, mode);
}

OSErr InjectingEditorHost::Get(PIActionDescriptor* result, PIActionReference reference)
{
    // The first element of the reference decides, and a null or empty reference goes straight on.
    if (reference && !reference->elements.empty() && reference->elements.front().form == kFormProperty)
        if (auto refused = refusedProperties.find(reference->elements.front().value); refused != refusedProperties.end())
            return refused->second;
    return EditorHost::Get(result, reference);
}

} // namespace kvtest
