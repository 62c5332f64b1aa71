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
        if (text[at] != '%') {
            bytes += text[at];
            continue;
        }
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

bool IsUTF8(std::string_view text)
{
    uint32_t code = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = plat::DecodeUTF8Sequence(text, at, code);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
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
    const std::string path = KVPhotoshopFlavors::ExpandTilde(rest);
    if (!path.starts_with('/') || (path == rest && rest.starts_with('~'))) {
        error = quoted + "names no absolute path";
        return std::nullopt;
    }
    std::string reason;
    std::optional<std::string> unescaped = Unescaped(path, reason);
    if (!unescaped) {
        error = quoted + "holds " + reason;
        return std::nullopt;
    }
    if (!IsUTF8(*unescaped)) {
        error = quoted + "is not UTF-8 once unescaped";
        return std::nullopt;
    }
    return unescaped;
}

} // namespace kveditor
