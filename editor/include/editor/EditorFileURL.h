#pragma once
// The file a script's "file://" URL names: after the scheme an absolute path, or "~" alone or
// before "/" for the home folder; percent escapes are undone as UTF-8. Anything else is refused:
// another scheme or host, a bad escape, a NUL (raw or escaped), text that is not UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace kveditor {

// The path; nullopt with the reason in `error`.
std::optional<std::string> PathOfFileURL(std::string_view url, std::string& error);

} // namespace kveditor
