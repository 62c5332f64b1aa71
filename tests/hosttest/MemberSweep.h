#pragma once
// The sweep over the members of the host-scripting library: each member is run once to count its
// suite calls, then once per call with that call failing. Every run must answer what the failure
// calls for (the code sign-extended, or -1 for a refused suite), play and get nothing after the
// failed call, and leave no descriptor, reference, list, ZString or handle alive.
//
// Test files register their members by table at static initialisation:
//
//   const bool kRegistered = kvtest::RegisterSweepRows({
//       {"GetLayerCount", nullptr, [] { int n; return GetLayerCount(n); }},
//       {"SetLayerName", [](kvtest::TestHost& host) { host.App().AddLayer(host.Document(), "a"); },
//        [] { return SetLayerName("b", -1); }},
//   });
//
// and one test of the binary runs them all: TEST(PSActionsSweep, EveryMember) { kvtest::RunMemberSweep(); }

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosttest/HostCallGate.h"
#include "hosttest/TestHost.h"

namespace kvtest {

// The code the sweep injects: negative, so that a result that lost its sign shows.
inline constexpr int32_t kSweepFailureCode = -4321;

struct SweepRow {
    std::string name;
    // Prepares the fresh host of each run (documents, layers, scripted answers); may be empty.
    std::function<void(TestHost&)> setUp;
    // Runs the member and answers its result.
    std::function<int32_t()> invoke;
    // The answer the member owes when `failure` fired; empty: -1 for a refused suite, else the
    // code, sign-extended from 16 bits.
    std::function<int32_t(const InjectedFailure& failure)> expected;
    // False for members whose Part has them go on after a failed call.
    bool stopsAtFailure = true;
};

// Adds rows to the sweep; answers true, for use in a static initialiser.
bool RegisterSweepRows(std::vector<SweepRow> rows);
const std::vector<SweepRow>& RegisteredSweepRows();

// The default answer for a failure (see SweepRow::expected).
int32_t DefaultExpectedResult(const InjectedFailure& failure);

// Runs every row, reporting each fault as a non-fatal test failure naming the row and the call.
void RunMemberSweep(const std::vector<SweepRow>& rows = RegisteredSweepRows());

} // namespace kvtest
