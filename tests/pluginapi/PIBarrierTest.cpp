/*
 * Checks the guards that keep C++ exceptions from leaving a plug-in procedure. PIGuard turns an
 * exception into a result code, PIGuardValue into a fallback value, and PIGuardVoid drops it;
 * without an exception the body's own answer is returned.
 */
#include "pluginapi/PIBarrier.h"

#include "pluginapi/SPBasic.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kFailure = 1;

struct ThrowCase {
    const char* what;
    std::function<void()> raise;
    // The code expected when the guard is given kFailure; memFullErr marks the cases that ignore
    // the failure code.
    int32_t expected;
};

TEST(PIBarrierTest, TurnsEveryExceptionIntoACode)
{
    // Running out of memory has its own code, also for classes derived from bad_alloc. Everything
    // else, even a thrown 17, gives the caller's failure code and not the thrown value.
    const std::vector<ThrowCase> cases = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, memFullErr},
        {"derived bad_alloc", [] { throw std::bad_array_new_length(); }, memFullErr},
        {"runtime_error", [] { throw std::runtime_error("x"); }, kFailure},
        {"thrown integer", [] { throw 17; }, kFailure},
        {"thrown string", [] { throw std::string("x"); }, kFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PIGuard([&]() -> int32_t { c.raise(); return 0; }, kFailure), c.expected);
        // The same cases with a 16-bit answer and another failure code: only the kFailure rows
        // change, to paramErr.
        EXPECT_EQ(PIGuard([&]() -> OSErr { c.raise(); return 0; }, paramErr),
                  c.expected == kFailure ? paramErr : memFullErr);
    }
}

TEST(PIBarrierTest, PassesTheBodysAnswerThrough)
{
    // A 32-bit suite code must not be cut to the 16 bits its failure code is written in.
    EXPECT_EQ(PIGuard([] { return SPErr(kSPSuiteNotFoundError); }, paramErr), kSPSuiteNotFoundError);
    EXPECT_EQ(PIGuard([] { return OSErr(0); }, -1), 0);
}

TEST(PIBarrierTest, ValuesFallBackOnAnyException)
{
    int target = 0;
    EXPECT_EQ(PIGuardValue([&] { return &target; }, nullptr), &target);
    EXPECT_EQ(PIGuardValue([]() -> int* { throw std::bad_alloc(); }, nullptr), nullptr);
    // A size must not turn into an error code.
    EXPECT_EQ(PIGuardValue([]() -> int32_t { throw std::bad_alloc(); }, int32_t(0)), 0);
}

TEST(PIBarrierTest, ProceduresWithoutAnswerDropTheException)
{
    int calls = 0;
    // The first body returns normally and the second counts before it throws, so 2 means that both
    // ran.
    PIGuardVoid([&] { ++calls; });
    PIGuardVoid([&] {
        ++calls;
        throw std::logic_error("x");
    });
    EXPECT_EQ(calls, 2);
}

// The barrier as a host callback uses it: behind a C function pointer.
extern "C" OSErr DisposeThatThrows()
{
    return PIGuard([]() -> OSErr { throw std::runtime_error("x"); }, OSErr(nilHandleErr));
}

TEST(PIBarrierTest, CallbackBehindACFunctionPointerAnswersItsFailureCode)
{
    OSErr (*callback)() = DisposeThatThrows;
    EXPECT_EQ(callback(), nilHandleErr);
}

} // namespace
