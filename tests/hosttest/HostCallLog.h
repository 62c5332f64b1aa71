#pragma once
// What the test host records of the events played and the objects got, and the answers a test
// scripts for them.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "host/ActionDescriptor.h"
#include "editor/EditorAnswer.h"
#include "pluginapi/PIResultCodes.h"

namespace kvtest {

// The tests address the editor's documents and answers by their own names.
using namespace kveditor;

// One Play or Get, as the plug-in made it. Descriptors are deep copies taken at the call; nullopt
// stands for a null descriptor (or reference), which is not the same as an empty one.
struct HostCall {
    enum class Kind { Play, Get };
    Kind kind = Kind::Play;
    uint32_t callIndex = 0;                        // the suite call's number (HostCallGate)
    DescriptorEventID event = 0;                   // Play
    std::optional<ActionItemList> descriptor;      // Play
    int32_t dialogOption = 0;                      // Play
    std::optional<PIActionReferenceRecord> reference; // Get
    OSErr answer = 0;                              // what the host answered
};

// An answer of the host, as the editor gives one.
using ScriptedAnswer = kveditor::EditorAnswer;

// Answers queued by the test, taken in order, one per matching call. An event or property of 0
// matches every call.
class ScriptedAnswers {
public:
    void Add(uint32_t match, ScriptedAnswer answer);
    std::optional<ScriptedAnswer> Take(uint32_t code);
    bool Empty() const { return queue_.empty(); }

private:
    std::deque<std::pair<uint32_t, ScriptedAnswer>> queue_;
};

} // namespace kvtest
