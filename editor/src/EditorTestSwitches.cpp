/*
 * Reads the test switches from the environment, treating a variable that is unset, empty or not a
 * whole integer as not given.
 */
#include "editor/EditorTestSwitches.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace kveditor {

namespace {

std::optional<int> IntegerVariable(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return std::nullopt;
    int value = 0;
    const char* end = text + std::strlen(text);
    // The entire text must be the number: "12s", " 5" and values too large for an int are refused.
    const auto [stop, failure] = std::from_chars(text, end, value);
    return failure == std::errc() && stop == end ? std::optional<int>(value) : std::nullopt;
}

} // namespace

EditorTestSwitches EditorTestSwitches::FromEnvironment()
{
    EditorTestSwitches switches;
    switches.failScripts = IntegerVariable("KVEDITOR_TEST_FAIL_SCRIPTS").value_or(0) != 0;
    switches.hangSeconds = std::max(0, IntegerVariable("KVEDITOR_TEST_HANG_SECONDS").value_or(0));
    // Stays optional, so that a state of 0 differs from none.
    switches.sessionState = IntegerVariable("KVEDITOR_TEST_SESSION_STATE");
    return switches;
}

} // namespace kveditor
