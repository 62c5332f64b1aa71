#pragma once
// The editor's stand-in with the tests' log of the events it was handed and the refusals a test
// plans: events and property queries answered with a code, a suite not given.

#include <map>
#include <string>
#include <vector>

#include "editor/EditorHost.h"

namespace kvtest {

using namespace kveditor;

class InjectingEditorHost : public EditorHost {
public:
    using EditorHost::EditorHost;

    // Events handed to the application (not to a plug-in entry), in order.
    std::vector<DescriptorEventID> played;
    std::map<DescriptorEventID, OSErr> refusedEvents;
    // Gets of these properties (the reference's leading property element) answer the code.
    std::map<DescriptorKeyID, OSErr> refusedProperties;
    // A suite the basic suite refuses (empty: none).
    std::string refusedSuite;

    OSErr Play(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor,
               int32_t mode) override;
    OSErr Get(PIActionDescriptor* result, PIActionReference reference) override;
    bool OffersSuite(const char* name) const override { return refusedSuite != name; }
};

} // namespace kvtest
