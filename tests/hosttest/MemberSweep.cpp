/*
 * Runs each registered member once without a failure to learn its number of suite calls, then once
 * for each of these with that call failing. Every run gets a fresh host, so no state passes from
 * one to the next.
 */
#include "hosttest/MemberSweep.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "hosttest/CallText.h"

namespace kvtest {
namespace {

// A static inside a function is built on first use, so rows can be registered from static
// initialisers of other files, whatever their order.
std::vector<SweepRow>& Rows()
{
    static std::vector<SweepRow> rows;
    return rows;
}

struct RunOutcome {
    int32_t result = 0;
    uint32_t calls = 0;
};

// One run on a fresh host; `failAt` 0 fails nothing. Checks what every run owes.
std::optional<RunOutcome> RunOnce(const SweepRow& row, uint32_t failAt)
{
    TestHost host;
    if (row.setUp)
        row.setUp(host);
    // Calls made by the set-up are not swept: after 4 of them, failAt 2 plans the failure of call
    // 6.
    const uint32_t callsBefore = host.Gate().CallCount();
    if (failAt != 0)
        host.FailCall(callsBefore + failAt, kSweepFailureCode);
    RunOutcome outcome;
    try {
        outcome.result = row.invoke();
    } catch (...) {
        ADD_FAILURE() << "an exception left the member";
        return std::nullopt;
    }
    outcome.calls = host.Gate().CallCount() - callsBefore;
    EXPECT_EQ(host.Live(), LiveCounts{}) << "objects left alive";
    for (const std::string& misuse : host.Misuses())
        ADD_FAILURE() << "misuse: " << misuse;
    if (failAt == 0)
        return outcome;

    const std::optional<InjectedFailure>& failure = host.Gate().Fired();
    if (!failure) {
        ADD_FAILURE() << "call " << failAt << " was not made in this run";
        return outcome;
    }
    SCOPED_TRACE("failed call " + std::to_string(failAt) + ": " + failure->call);
    const int32_t expected = row.expected ? row.expected(*failure) : DefaultExpectedResult(*failure);
    EXPECT_EQ(outcome.result, expected);
    if (row.stopsAtFailure) {
        // The comparison is strict because the failed call does not run its body and so must not
        // appear in the log itself.
        for (const HostCall& call : host.Calls()) {
            EXPECT_LT(call.callIndex, failure->index) << "after the failure: " << CallText(call, &host.Strings());
        }
        EXPECT_EQ(host.Gate().CallCount(), failure->index) << "suite calls went on after the failure";
    }
    return outcome;
}

} // namespace

bool RegisterSweepRows(std::vector<SweepRow> rows)
{
    for (SweepRow& row : rows)
        Rows().push_back(std::move(row));
    return true;
}

const std::vector<SweepRow>& RegisteredSweepRows() { return Rows(); }

int32_t DefaultExpectedResult(const InjectedFailure& failure)
{
    if (failure.acquisition)
        return -1;
    // The members answer 16-bit codes widened to 32 bits, so -4321 stays -4321; losing the sign
    // would give 61215.
    return static_cast<int16_t>(failure.code);
}

void RunMemberSweep(const std::vector<SweepRow>& rows)
{
    EXPECT_FALSE(rows.empty()) << "no member registered";
    for (const SweepRow& row : rows) {
        SCOPED_TRACE("member " + row.name);
        std::optional<RunOutcome> clean = RunOnce(row, 0);
        // A member that threw has no call count to sweep.
        if (!clean)
            continue;
        EXPECT_GT(clean->calls, 0u) << "the member made no suite call";
        for (uint32_t failAt = 1; failAt <= clean->calls; ++failAt)
            RunOnce(row, failAt);
    }
}

} // namespace kvtest
