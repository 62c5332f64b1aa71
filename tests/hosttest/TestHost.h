#pragma once
// A host for tests of the host-scripting library: its basic suite (which can refuse suites and
// versions), the descriptor, reference, list, control, ZString and handle suites on the host's
// own descriptor core, a fake application with layered documents that answers the events, a log
// of every Play and Get, scripted answers, the failure of a chosen suite call, and counts of the
// live objects it handed out.
//
// Constructing a TestHost makes it the current one and points this module's gSPBasicSuite at its
// basic suite; destroying it releases the module's suites, frees what was left alive and restores
// the previous state. One at a time, main thread only.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "editor/EditorApplication.h"
#include "hosttest/HostCallGate.h"
#include "hosttest/HostCallLog.h"
#include "editor/StringIDMap.h"
#include "host/ActionDescriptor.h"
#include "pluginapi/ASZStringSuite.h"
#include "pluginapi/PIActions.h"
#include "pluginapi/PIHandleSuite.h"
#include "pluginapi/SPBasic.h"

namespace kvtest {

struct LiveCounts {
    size_t descriptors = 0;
    size_t references = 0;
    size_t lists = 0;
    size_t zstrings = 0;
    int64_t handles = 0; // process handles made since the host was made, less those disposed
    friend bool operator==(const LiveCounts&, const LiveCounts&) = default;
};
std::ostream& operator<<(std::ostream& out, const LiveCounts& counts);

class TestHost {
public:
    TestHost();
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // The host that suite calls address; aborts the test binary when there is none.
    static TestHost& Current();

    // ---- Basic suite ----
    const SPBasicSuite* BasicSuite() const { return &basicSuite_; }
    // The suite is not offered at all / not above `highest`.
    void RefuseSuite(const std::string& name);
    void LimitVersion(const std::string& name, int32_t highest);
    int AcquireCount(std::string_view name) const;
    int ReleaseCount(std::string_view name) const;

    // ---- Failures ----
    // The `index`-th counted suite call (1 = first) answers `code`; see HostCallGate.
    void FailCall(uint32_t index, int32_t code) { gate_.FailCall(index, code); }
    HostCallGate& Gate() { return gate_; }
    // The ZString suite reports UTF-16 lengths this many units off, as a host that miscounts.
    int32_t unicodeLengthSkew = 0;

    // ---- Log and scripts ----
    const std::vector<HostCall>& Calls() const { return calls_; }
    std::vector<HostCall> Plays() const;
    std::vector<HostCall> Gets() const;
    // The next Play of `event` (0: of any event) answers this instead of the fake application.
    void ScriptPlay(DescriptorEventID event, ScriptedAnswer answer);
    // The next Get whose first element is the property `property` (0: any Get) answers this.
    void ScriptGet(DescriptorKeyID property, ScriptedAnswer answer);

    // ---- State ----
    StringIDMap& Strings() { return strings_; }
    DescriptorTypeID TypeID(std::string_view stringID) { return strings_.TypeID(stringID); }
    EditorApplication& App() { return app_; }
    // The target document of the fake application; a new one ("Untitled-1", with a background
    // layer) is made when there is none.
    EditorDocument& Document();

    LiveCounts Live() const;
    // Misuses seen: frees of unknown or already freed objects, null suite arguments the library
    // must never pass. Expected empty after every member.
    const std::vector<std::string>& Misuses() const { return misuses_; }

    // ---- For the suites (TestHostSuites.cpp) ----
    // Counts a call; the injected code when it is the one to fail.
    std::optional<int32_t> Enter(const char* call, bool acquisition = false)
    {
        return gate_.Enter(call, acquisition);
    }
    void Misuse(std::string what) { misuses_.push_back(std::move(what)); }
    template <typename T>
    void Adopt(std::set<T*>& live, T* object) { live.insert(object); }
    template <typename T>
    bool Release(std::set<T*>& live, T* object, const char* what);

    ScriptedAnswer AnswerPlay(DescriptorEventID event, PIActionDescriptor descriptor, int32_t dialogOption);
    ScriptedAnswer AnswerGet(PIActionReference reference);

    std::set<PIActionDescriptorRecord*> liveDescriptors;
    std::set<PIActionReferenceRecord*> liveReferences;
    std::set<PIActionListRecord*> liveLists;
    std::map<ASZString, int64_t> liveZStrings; // references held

    SPErr Acquire(const char* name, int32_t version, const void** suite);
    SPErr ReleaseSuite(const char* name, int32_t version);

private:
    SPBasicSuite basicSuite_;
    const SPBasicSuite* previousBasicSuite_;
    TestHost* previousHost_;
    std::set<std::string, std::less<>> refused_;
    std::map<std::string, int32_t, std::less<>> versionLimits_;
    std::map<std::string, int, std::less<>> acquired_;
    std::map<std::string, int, std::less<>> released_;
    HostCallGate gate_;
    std::vector<HostCall> calls_;
    ScriptedAnswers playScripts_;
    ScriptedAnswers getScripts_;
    StringIDMap strings_;
    EditorApplication app_{strings_};
    std::vector<std::string> misuses_;
    size_t handleBaseline_;
};

template <typename T>
bool TestHost::Release(std::set<T*>& live, T* object, const char* what)
{
    if (live.erase(object) == 1)
        return true;
    Misuse(std::string("free of an unknown ") + what);
    return false;
}

// The suite tables of the test host (TestHostSuites.cpp); they address TestHost::Current().
extern const PSActionDescriptorProcs gTestDescriptorSuite;
extern const PSActionReferenceProcs gTestReferenceSuite;
extern const PSActionListProcs gTestListSuite;
extern const PSActionControlProcs gTestControlSuite;
extern const ASZStringSuite gTestZStringSuite;
extern const PSHandleSuite2 gTestHandleSuite;

} // namespace kvtest
