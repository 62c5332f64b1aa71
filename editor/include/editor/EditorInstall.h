#pragma once
// `kveditor install`: the editor made the conduit's image-editor flavour 4. The applications
// folder gets a link named after the flavour's application to the editor's program, and the
// flavour's Paths file names the link on its first line. Both are replaced atomically; missing
// folders are made.

#include <optional>
#include <string>

namespace kveditor {

class EditorInstall {
public:
    static constexpr int kFlavor = 4;

    // The link's path; nullopt with the reason in `error`, leaving an earlier install as it was
    // where the step that failed would have replaced it.
    static std::optional<std::string> Install(const std::string& program, std::string& error);
};

} // namespace kveditor
