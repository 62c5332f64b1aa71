#pragma once
// Switches for tests of programs that drive `kveditor serve`; they are read from the environment
// at each request, since such a program launches the editor itself:
//
//   KVEDITOR_TEST_FAIL_SCRIPTS=1           every script fails with a script error
//   KVEDITOR_TEST_HANG_SECONDS=N           every script waits N seconds before it runs
//   KVEDITOR_TEST_SESSION_STATE=N          after the conduit event, the conduit session's
//                                          "SessionState" is set to N (4: the user cancelled)
//
// Unset, empty or unreadable values leave the editor as it is.

#include <optional>

namespace kveditor {

struct EditorTestSwitches {
    bool failScripts = false;
    int hangSeconds = 0;
    std::optional<int> sessionState;

    static EditorTestSwitches FromEnvironment();
};

} // namespace kveditor
