/*
 * Wraps a few operating system services: the kernel version, a sleep and an audible alert. The
 * version runs from uname through a parser that accepts partial text, so whatever cannot be read
 * comes back as 0. The alert goes to the terminal if standard error is one, and otherwise to a
 * callback held in an atomic pointer.
 */
#include "platform/SystemInfo.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <ctime>

#include <sys/utsname.h>
#include <unistd.h>

namespace plat {
namespace {

std::atomic<void (*)()> gBeepSource{nullptr};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the unsigned number that `text` starts with and steps past it; false (and `value` left
// alone) for no digits or an overflow.
bool ReadNumber(std::string_view& text, int& value)
{
    // from_chars would take a leading minus sign for an int, so the first character must be a
    // digit.
    if (text.empty() || !IsDigit(text.front()))
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

} // namespace

void ParseKernelRelease(std::string_view release, int& major, int& minor, int& fix)
{
    // Zeroed first because parsing may stop early: "6.8-rc1" gives 6, 8, 0.
    major = minor = fix = 0;
    int* parts[] = {&major, &minor, &fix};
    for (int* part : parts) {
        if (part != parts[0]) {
            if (!release.starts_with('.'))
                return;
            release.remove_prefix(1);
        }
        if (!ReadNumber(release, *part))
            return;
    }
}

void GetOSVersion(int& major, int& minor, int& fix)
{
    utsname names{};
    ParseKernelRelease(uname(&names) == 0 ? names.release : "", major, minor, fix);
}

void SleepMilliseconds(long milliseconds)
{
    if (milliseconds <= 0)
        return;
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep stores the unslept time, so the loop resumes the wait instead of
    // restarting it.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void Beep()
{
    if (isatty(STDERR_FILENO)) {
        const char bell = '\a';
        ssize_t ignored = write(STDERR_FILENO, &bell, 1);
        (void)ignored;
        return;
    }
    if (void (*source)() = gBeepSource.load())
        source();
}

void SetBeepSource(void (*source)()) { gBeepSource.store(source); }

} // namespace plat
