// Fuzz target of the file URLs scripts hand the editor, and of the URLs the conduit makes for
// them. The bytes are a home folder, a NUL, then a path (without a NUL, the whole bytes are the
// path under a fixed home folder). The path is read as a URL; then the conduit's URL of the path
// must be empty (too long) or hold only unreserved bytes and escapes, give the path back when the
// editor reads it, and stand whole in the conduit's script that opens it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conduit/KVLaunchProxy.h"
#include "editor/EditorFileURL.h"
#include "platform/ScriptRunner.h"
#include "platform/UnicodeText.h"

namespace {

bool HoldsOnlyURLBytes(std::string_view url)
{
    for (const unsigned char byte : url.substr(std::string_view("file://").size()))
        if (!((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
              std::string_view("-._~/%").find(static_cast<char>(byte)) != std::string_view::npos))
            return false;
    return url.starts_with("file://");
}

void ReadAsURL(std::string_view url)
{
    std::string error;
    const std::optional<std::string> path = kveditor::PathOfFileURL(url, error);
    if (!path)
        return;
    if (!path->starts_with('/') || path->find('\0') != std::string::npos || !plat::IsWellFormedUTF8(*path))
        std::abort();
}

void CheckRoundTrip(const std::string& path)
{
    if (!path.starts_with('/') || path.find('\0') != std::string::npos || !plat::IsWellFormedUTF8(path))
        return; // no file URL names it
    const std::string url = KVLaunchProxy::ImageURL(path);
    if (url.empty())
        return;
    if (url.size() > KVLaunchProxy::kMaxImageURLBytes || !HoldsOnlyURLBytes(url))
        std::abort();
    std::string error;
    if (kveditor::PathOfFileURL(url, error) != path)
        std::abort();
    for (const int editTarget : {0, 1, 2}) {
        const std::optional<plat::ParsedScript> script =
            plat::ScriptRunner::Parse(KVLaunchProxy::OpenDocumentScript("Editor", url, editTarget, true));
        if (!script || script->javascript.find("File('" + url + "')") == std::string::npos)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find('\0');
    const std::string home(split == std::string_view::npos ? "/home/fuzz" : bytes.substr(0, split));
    const std::string path(split == std::string_view::npos ? bytes : bytes.substr(split + 1));
    setenv("HOME", home.c_str(), 1);
    ReadAsURL(path);
    CheckRoundTrip(path);
    return 0;
}
