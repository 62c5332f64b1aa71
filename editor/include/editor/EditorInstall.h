#pragma once
// `kveditor install [--flavor N]`: the editor made one of the conduit's image-editor flavours
// that can be driven (4 unless given). The applications folder gets a link named after the
// flavour's application to the editor's program, and the flavour's Paths file names the link: on
// its first line for flavour 4, after a header of 140 bytes for the older ones, as each reads it.
// Both are replaced atomically; missing folders are made.

#include <cstddef>
#include <optional>
#include <string>

namespace kveditor {

class EditorInstall {
public:
    static constexpr int kDefaultFlavor = 4;
    static constexpr size_t kOlderFlavorHeaderBytes = 140;

    // The link's path; nullopt with the reason in `error` (a flavour that cannot be driven among
    // them), leaving an earlier install as it was where the step that failed would have replaced it.
    static std::optional<std::string> Install(const std::string& program, int flavour, std::string& error);

    // What the flavour's Paths file holds for an application at `path`.
    static std::string PathsFileText(int flavour, const std::string& path);
};

} // namespace kveditor
