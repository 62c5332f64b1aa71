/*
 * Turns a file URL into a plain absolute path, or gives no path and a reason that quotes the URL.
 * The scheme is cut off first, then the rest must be absolute or start at the home folder. Only
 * after that are percent escapes decoded, so an escaped "~" or "/" cannot decide which kind of
 * path it is. The decoded bytes must form valid UTF-8.
 */
#include "editor/EditorFileURL.h"

#include <cstdlib>

#include "conduit/KVPhotoshopFlavors.h"
#include "platform/UnicodeText.h"

namespace kveditor {

namespace {

constexpr std::string_view kScheme = "file://";

int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

std::optional<std::string> Unescaped(std::string_view text, std::string& error)
{
    std::string bytes;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\0') {
            error = "a NUL byte";
            return std::nullopt;
        }
        if (text[at] != '%') {
            bytes += text[at];
            continue;
        }
        // Both digits must lie inside the text: "%2F" gives 2 * 16 + 15 = 47, a slash, while a
        // trailing "%2" is refused. "%00" is refused like a plain NUL, which would cut the path
        // short in C calls.
        const int high = at + 2 < text.size() ? HexValue(text[at + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[at + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) {
            error = "a bad percent escape at \"" + std::string(text.substr(at, 3)) + "\"";
            return std::nullopt;
        }
        bytes += static_cast<char>(high * 16 + low);
        at += 2;
    }
    return bytes;
}

} // namespace

std::optional<std::string> PathOfFileURL(std::string_view url, std::string& error)
{
    const std::string quoted = "the file URL \"" + std::string(url) + "\" ";
    if (!url.starts_with(kScheme)) {
        error = quoted + "does not start with \"file://\"";
        return std::nullopt;
    }
    const std::string rest(url.substr(kScheme.size()));
    const char* home = std::getenv("HOME");
    if (rest.starts_with('~') && (!home || *home != '/')) {
        error = quoted + "starts at the home folder, and none is known";
        return std::nullopt;
    }
    // "~name" is not expanded: it counts neither as home nor as absolute, and is refused below. So
    // is a URL with a host name before the path.
    const bool fromHome = rest == "~" || rest.starts_with("~/");
    if (!fromHome && !rest.starts_with('/')) {
        error = quoted + "names no absolute path";
        return std::nullopt;
    }
    // Only what follows "~" is escaped: the home folder stands as the system names it.
    std::string reason;
    const std::optional<std::string> unescaped = Unescaped(fromHome ? rest.substr(1) : rest, reason);
    if (!unescaped) {
        error = quoted + "holds " + reason;
        return std::nullopt;
    }
    std::string path = fromHome ? KVPhotoshopFlavors::ExpandTilde("~" + *unescaped) : *unescaped;
    if (!plat::IsWellFormedUTF8(path)) {
        error = quoted + "is not UTF-8 once unescaped";
        return std::nullopt;
    }
    return path;
}

} // namespace kveditor
