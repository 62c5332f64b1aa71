#pragma once
// Opening a file or URL with the user's default application: "xdg-open" started through
// posix_spawnp with the target as its one argument, never through a shell.

#include <string>

namespace plat {

// False when the text is not a URL ("scheme:rest", scheme letters first) or the opener cannot be
// started.
bool OpenURL(const std::string& url);

// False when the path does not exist or the opener cannot be started.
bool OpenFile(const std::string& path);

} // namespace plat
