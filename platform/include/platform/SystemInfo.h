#pragma once
// Small system services: the operating-system version, sleeping and the alert sound.

#include <string_view>

namespace plat {

// The kernel's release numbers from uname ("6.1.0-18-amd64" gives 6, 1, 0); missing parts are 0.
void GetOSVersion(int& major, int& minor, int& fix);

// The leading "major.minor.fix" numbers of a kernel release text; a part that is missing or not a
// number, and every part after it, is 0.
void ParseKernelRelease(std::string_view release, int& major, int& minor, int& fix);

void SleepMilliseconds(long milliseconds);

// The alert sound: the terminal bell on standard error when that is a terminal, otherwise the
// source installed by the windowing glue, otherwise nothing.
void Beep();
void SetBeepSource(void (*source)());

} // namespace plat
