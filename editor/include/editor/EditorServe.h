#pragma once
// `kveditor serve`: the editor registered as a running application under the name it was started
// as, taking scripts through its request server until SIGTERM or SIGINT, then unregistered. With a
// display "activate" raises the front window; without one only a core application is made and the
// server's count is the record.

#include <string>

namespace kveditor {

class EditorServe {
public:
    // The application's identifier in the registry.
    static constexpr const char* kBundleIdentifier = "org.kestrovane.kveditor";

    // The exit status: 0 after a signal, 1 when serving could not start (the reason logged and
    // printed).
    static int Run(int& argc, char** argv, const std::string& applicationName, const std::string& pluginFolder);
};

} // namespace kveditor
