#include "platform/OpenWithDefaultApp.h"

#include <cerrno>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "platform/FileRef.h"

extern char** environ;

namespace plat {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool IsSchemeChar(char c)
{
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.';
}

// scheme ":" rest, with scheme = ALPHA *(ALPHA / DIGIT / "+" / "-" / "."), a non-empty rest and no
// control character anywhere.
bool IsURL(const std::string& text)
{
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() ||
        !IsAsciiLetter(text[0]))
        return false;
    for (size_t i = 1; i < colon; ++i)
        if (!IsSchemeChar(text[i]))
            return false;
    for (char c : text)
        if (IsControl(c))
            return false;
    return true;
}

void ReapInBackground(pid_t child)
{
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// The target is the opener's only argument and no shell sees it.
bool StartOpener(const std::string& target)
{
    char program[] = "xdg-open";
    std::string argument = target;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    ReapInBackground(child);
    return true;
}

} // namespace

bool OpenURL(const std::string& url)
{
    return IsURL(url) && StartOpener(url);
}

// A path that starts with "-" would be read as an option by the opener.
bool OpenFile(const std::string& path)
{
    FileRef existing;
    if (FileRef::Make(path, existing) != kFileRefOK)
        return false;
    return StartOpener(path.front() == '-' ? "./" + path : path);
}

} // namespace plat
