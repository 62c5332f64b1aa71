#pragma once
// The exception barrier of the plug-in boundary. No exception may cross into the host or into a
// plug-in: every exported entry and every host callback runs its body through one of these.

#include <new>
#include <type_traits>
#include <utility>

#include "pluginapi/PIResultCodes.h"

// For bodies that answer a result code: std::bad_alloc becomes memFullErr, any other exception
// `failureCode`. The answer keeps the body's type, whatever type `failureCode` is written in.
template <typename Fn, typename Code = std::invoke_result_t<Fn&>>
Code PIGuard(Fn&& fn, std::type_identity_t<Code> failureCode) noexcept
{
    static_assert(std::is_integral_v<Code> && std::is_signed_v<Code>, "PIGuard guards result codes");
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        return static_cast<Code>(memFullErr);
    } catch (...) {
        return failureCode;
    }
}

// For bodies that answer a value rather than a code (an address, a size, a flag): any exception
// answers `fallback`.
template <typename Fn, typename Value = std::invoke_result_t<Fn&>>
Value PIGuardValue(Fn&& fn, std::type_identity_t<Value> fallback) noexcept
{
    try {
        return fn();
    } catch (...) {
        return fallback;
    }
}

// For bodies that answer nothing: an exception is dropped at the boundary.
template <typename Fn>
void PIGuardVoid(Fn&& fn) noexcept
{
    static_assert(std::is_void_v<std::invoke_result_t<Fn&>>, "use PIGuard or PIGuardValue");
    try {
        fn();
    } catch (...) {
    }
}
