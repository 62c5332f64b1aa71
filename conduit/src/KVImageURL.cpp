#include "conduit/KVLaunchProxy.h"

#include <cstdlib>

namespace {

// The script holds the URL inside a single-quoted JavaScript string inside a double-quoted
// script string: only these bytes are kept, so that nothing in a path can end either string.
bool KeptAsIs(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    std::string folder = home ? home : "";
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// "~" for the home folder only where a whole folder name ends: "/home/ann" and "/home/ann/x", never
// "/home/anna".
std::string HomeAbbreviated(const std::string& path)
{
    const std::string home = HomeFolder();
    if (home.empty() || path.compare(0, home.size(), home) != 0)
        return path;
    if (path.size() != home.size() && path[home.size()] != '/')
        return path;
    return "~" + path.substr(home.size());
}

} // namespace

std::string KVLaunchProxy::ImageURL(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char byte : HomeAbbreviated(path)) {
        if (KeptAsIs(byte)) {
            url += static_cast<char>(byte);
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0xF];
        }
    }
    return url.size() > kMaxImageURLBytes ? std::string() : url;
}
