#pragma once
// What every procedure of the test host's suites does first: count the call, answer the injected
// failure when it is this one, check that the objects passed are live ones of the host, and stop
// exceptions at the boundary.

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>

#include "hosttest/TestHost.h"
#include "pluginapi/PIBarrier.h"

namespace kvtest {

// A call's name as a template argument.
template <size_t N>
struct CallName {
    constexpr CallName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

// The suites' answers: success, and the failure for a bad argument.
inline constexpr OSErr kSuiteOK = 0;
inline constexpr OSErr kSuiteFailed = 1;

template <typename Code = OSErr, typename Body>
Code SuiteCall(const char* call, Body body)
{
    TestHost& host = TestHost::Current();
    if (auto failure = host.Enter(call))
        return static_cast<Code>(*failure);
    return PIGuard([&]() -> Code { return body(host); }, Code{kSuiteFailed});
}

// True when `object` is one the host handed out and that is still live; a misuse otherwise.
template <typename T>
bool IsLive(TestHost& host, const std::set<T*>& live, T* object, const char* what)
{
    if (object && live.contains(object))
        return true;
    host.Misuse(std::string(object ? "unknown " : "null ") + what);
    return false;
}

} // namespace kvtest
