/*
 * Answers suite requests, plays and gets for the code under test. The basic suite's plain
 * functions forward to the current host, whose Acquire hands out static tables; calls through
 * those tables come back to the current host. A Play or Get takes a matching scripted answer first
 * and falls back to the fake application, and is logged either way. Construction and destruction
 * swap two globals, the current host and gSPBasicSuite, so the host destroyed must be the one made
 * last.
 */
#include "hosttest/TestHost.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

#include "host/BasicSuiteProcs.h"
#include "host/ZStringSuite.h"
#include "hostbridge/PIUSuites.h"
#include "platform/Handle.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"

namespace kvtest {
namespace {

// Null until a TestHost exists and again after the outermost one ends; Current() aborts on it.
TestHost* sCurrentHost = nullptr;

struct OfferedSuite {
    const char* name;
    int32_t highestVersion;
    const void* table;
};

// One table serves every version up to highestVersion, so a request for version 1 of a suite
// offered at 2 gets the same pointer as one for 2.
const OfferedSuite kOfferedSuites[] = {
    {kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion2, &gTestDescriptorSuite},
    {kPSActionReferenceSuite, kPSActionReferenceSuiteVersion2, &gTestReferenceSuite},
    {kPSActionControlSuite, kPSActionControlSuiteVersion3, &gTestControlSuite},
    {kPSActionListSuite, kPSActionListSuiteVersion1, &gTestListSuite},
    {kASZStringSuite, kASZStringSuiteVersion1, &gTestZStringSuite},
    {kPSHandleSuite, kPSHandleSuiteVersion2, &gTestHandleSuite},
};

// The basic suite holds plain function pointers with no room for a host, so the host is looked up
// at each call.
SPErr AcquireSuite(const char* name, int32_t version, const void** suite)
{
    return TestHost::Current().Acquire(name, version, suite);
}

SPErr ReleaseSuite(const char* name, int32_t version)
{
    return TestHost::Current().ReleaseSuite(name, version);
}

std::vector<HostCall> CallsOfKind(const std::vector<HostCall>& calls, HostCall::Kind kind)
{
    std::vector<HostCall> found;
    for (const HostCall& call : calls) {
        if (call.kind == kind)
            found.push_back(call);
    }
    return found;
}

// The property a reference asks for: the key of its leading 'Prpr' element, else 0.
DescriptorKeyID PropertyOf(const PIActionReferenceRecord& reference)
{
    // Only the first element counts: a reference with its property in second place gives 0.
    if (reference.elements.empty() || reference.elements.front().form != kFormProperty)
        return 0;
    return reference.elements.front().value;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const LiveCounts& counts)
{
    return out << "{descriptors " << counts.descriptors << ", references " << counts.references
               << ", lists " << counts.lists << ", zstrings " << counts.zstrings << ", handles "
               << counts.handles << "}";
}

// kvtest::ReleaseSuite is qualified because the bare name would find the member function here. The
// handle count belongs to the whole process, so its value now is kept as the zero point for
// Live().
TestHost::TestHost()
    : basicSuite_{AcquireSuite, kvtest::ReleaseSuite, basicsuite::IsEqual, basicsuite::AllocateBlock,
                 basicsuite::FreeBlock, basicsuite::ReallocateBlock, basicsuite::Undefined},
      previousBasicSuite_(gSPBasicSuite),
      previousHost_(sCurrentHost),
      handleBaseline_(plat::LiveHandleCount())
{
    // Must run before the swap, while gSPBasicSuite still points at the suite that was in force
    // until now.
    PIUSuitesRelease();
    sCurrentHost = this;
    gSPBasicSuite = &basicSuite_;
}

// What a faulty member left alive has been reported by then; the host frees it.
TestHost::~TestHost()
{
    // Comes first, while this host is still current, so that releases arriving through the basic
    // suite find it.
    PIUSuitesRelease();
    for (PIActionDescriptorRecord* descriptor : liveDescriptors)
        delete descriptor;
    for (PIActionReferenceRecord* reference : liveReferences)
        delete reference;
    for (PIActionListRecord* list : liveLists)
        delete list;
    // Strings are reference counted: one still held 3 times needs three releases.
    for (const auto& [zstring, references] : liveZStrings) {
        for (int64_t i = 0; i < references; ++i)
            gASZStringSuite.Release(zstring);
    }
    gSPBasicSuite = previousBasicSuite_;
    sCurrentHost = previousHost_;
}

TestHost& TestHost::Current()
{
    if (!sCurrentHost) {
        std::cerr << "a suite of the test host was called without a test host\n";
        std::abort();
    }
    return *sCurrentHost;
}

void TestHost::RefuseSuite(const std::string& name) { refused_.insert(name); }

void TestHost::LimitVersion(const std::string& name, int32_t highest) { versionLimits_[name] = highest; }

int TestHost::AcquireCount(std::string_view name) const
{
    auto found = acquired_.find(name);
    return found == acquired_.end() ? 0 : found->second;
}

int TestHost::ReleaseCount(std::string_view name) const
{
    auto found = released_.find(name);
    return found == released_.end() ? 0 : found->second;
}

SPErr TestHost::Acquire(const char* name, int32_t version, const void** suite)
{
    if (!suite || !name) {
        Misuse("AcquireSuite without a name or an out-parameter");
        return kSPBadParameterError;
    }
    // Passes the gate after the argument check but before any lookup; an injected failure
    // therefore leaves the acquire count and *suite untouched.
    if (auto failure = Enter("AcquireSuite", true))
        return *failure;
    if (refused_.contains(name))
        return kSPSuiteNotFoundError;
    auto limit = versionLimits_.find(name);
    for (const OfferedSuite& offered : kOfferedSuites) {
        if (std::strcmp(offered.name, name) != 0)
            continue;
        // A limit takes the place of the offered version: with a limit of 1 on a suite offered at
        // 2, version 2 is not found while version 1 still gets the table.
        const int32_t highest = limit == versionLimits_.end() ? offered.highestVersion : limit->second;
        if (version > highest)
            return kSPSuiteNotFoundError;
        *suite = offered.table;
        // Counted on success only, because ReleaseSuite measures releases against this number.
        ++acquired_[name];
        return 0;
    }
    return kSPSuiteNotFoundError;
}

SPErr TestHost::ReleaseSuite(const char* name, int32_t)
{
    // Balance is kept by name alone, whatever the version. After 2 acquires and 2 releases a third
    // release is refused, logged and not counted.
    if (!name || AcquireCount(name) <= ReleaseCount(name)) {
        Misuse(std::string("release of a suite not acquired: ") + (name ? name : "null"));
        return kSPBadParameterError;
    }
    ++released_[name];
    return 0;
}

std::vector<HostCall> TestHost::Plays() const { return CallsOfKind(calls_, HostCall::Kind::Play); }

std::vector<HostCall> TestHost::Gets() const { return CallsOfKind(calls_, HostCall::Kind::Get); }

void TestHost::ScriptPlay(DescriptorEventID event, ScriptedAnswer answer)
{
    playScripts_.Add(event, std::move(answer));
}

void TestHost::ScriptGet(DescriptorKeyID property, ScriptedAnswer answer)
{
    getScripts_.Add(property, std::move(answer));
}

EditorDocument& TestHost::Document()
{
    if (EditorDocument* document = app_.TargetDocument())
        return *document;
    return app_.AddDocument("Untitled-1");
}

LiveCounts TestHost::Live() const
{
    // Both counts are made signed before subtracting: with 5 handles at the start and 4 now the
    // result is -1, not a huge unsigned number. For ZStrings the map size counts distinct strings,
    // not references held.
    return {liveDescriptors.size(), liveReferences.size(), liveLists.size(), liveZStrings.size(),
            static_cast<int64_t>(plat::LiveHandleCount()) - static_cast<int64_t>(handleBaseline_)};
}

ScriptedAnswer TestHost::AnswerPlay(DescriptorEventID event, PIActionDescriptor descriptor, int32_t dialogOption)
{
    HostCall call;
    call.kind = HostCall::Kind::Play;
    // Places the entry among the suite calls the gate has counted so far.
    call.callIndex = gate_.CallCount();
    call.event = event;
    if (descriptor)
        call.descriptor = descriptor->items;
    call.dialogOption = dialogOption;
    // A scripted answer bypasses the application, so the play changes none of its state.
    std::optional<ScriptedAnswer> answer = playScripts_.Take(event);
    if (!answer)
        answer = app_.Play(event, descriptor ? &descriptor->items : nullptr);
    // The log keeps only the result code, and must take it before the answer is moved out below.
    call.answer = answer->result;
    calls_.push_back(std::move(call));
    return std::move(*answer);
}

ScriptedAnswer TestHost::AnswerGet(PIActionReference reference)
{
    HostCall call;
    call.kind = HostCall::Kind::Get;
    call.callIndex = gate_.CallCount();
    if (reference)
        call.reference = *reference;
    // A null reference is looked up as property 0; if no script answers, it gets
    // kEditorNoSuchObject, and its log entry has no reference set.
    std::optional<ScriptedAnswer> answer = getScripts_.Take(reference ? PropertyOf(*reference) : 0);
    if (!answer)
        answer = reference ? app_.Get(*reference) : ScriptedAnswer{kEditorNoSuchObject, std::nullopt};
    call.answer = answer->result;
    calls_.push_back(std::move(call));
    return std::move(*answer);
}

} // namespace kvtest
