#pragma once
// Opening a file or URL with the user's default application: "xdg-open" started through
// posix_spawnp with the target as its one argument, never through a shell.

#include <string>
#include <string_view>

namespace plat {

// "scheme:rest", the scheme led by a letter, the rest not empty, no control character.
bool IsURL(const std::string& text);

// The file URL of an absolute path, every byte but letters, digits, "-._~/" percent-encoded.
std::string FileURL(const std::string& path);

// Appends the text with its "%XY" escapes decoded to `out`; a "%" without two hex digits stays
// as it is and makes the answer false.
bool PercentDecode(std::string_view text, std::string& out);

// The text with its "%XY" escapes decoded, a "%" without two hex digits kept.
std::string PercentDecoded(std::string_view text);

// False when the text is not a URL or the opener cannot be started (errno then says why).
bool OpenURL(const std::string& url);

// False when the path does not exist or the opener cannot be started (errno then says why).
bool OpenFile(const std::string& path);

} // namespace plat
