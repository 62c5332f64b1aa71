/*
 * Hands a URL or an existing path to xdg-open, and converts between paths and percent-encoded
 * text. OpenURL and OpenFile check their input first and then share StartOpener, which spawns the
 * program and leaves the waiting to a detached thread. A result of true therefore means only that
 * the opener was started, not that it managed to open anything; on false, errno holds the reason.
 */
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

int HexDigit(char c)
{
    if (IsAsciiDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An exited child stays a zombie until its parent waits for it. The detached thread does that
// without blocking the caller, and tries again when a signal interrupts the wait.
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
    // posix_spawnp returns its error code instead of setting errno, so the code is copied there
    // for the callers.
    if (const int error = posix_spawnp(&child, program, nullptr, nullptr, argv, environ); error != 0) {
        errno = error;
        return false;
    }
    ReapInBackground(child);
    return true;
}

} // namespace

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

std::string FileURL(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : path) {
        if (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url += c;
        } else {
            // As an unsigned char, a byte above 0x7F still gives table indexes from 0 to 15. A
            // space, 0x20, becomes "%20".
            const auto byte = static_cast<unsigned char>(c);
            url += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
        }
    }
    return url;
}

// Appends to out without clearing it. A "%" that lacks two hex digits after it is copied as it
// stands and makes the result false, yet decoding goes on: "a%2Fb%" appends "a/b%" and returns
// false.
bool PercentDecode(std::string_view text, std::string& out)
{
    bool whole = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool escape = text[i] == '%';
        const int high = escape && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            whole = whole && !escape;
            out += text[i];
        }
    }
    return whole;
}

std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    PercentDecode(text, decoded);
    return decoded;
}

bool OpenURL(const std::string& url)
{
    if (!IsURL(url)) {
        errno = EINVAL;
        return false;
    }
    return StartOpener(url);
}

// A path that starts with "-" would be read as an option by the opener.
bool OpenFile(const std::string& path)
{
    FileRef existing;
    if (FileRef::Make(path, existing) != kFileRefOK) {
        errno = ENOENT;
        return false;
    }
    return StartOpener(path.front() == '-' ? "./" + path : path);
}

} // namespace plat
