#pragma once
// Reading the log back in tests of code that reports its failures there.

#include <cstddef>
#include <string>

#include "shared/LumakErrors.h"
#include "support/TestFiles.h"

namespace kvtest {

inline std::string LogText()
{
    return ReadFileText(LumakErrors::LogPath());
}

// The start of the entry that LUMAK_LOG_ERROR writes for `code`.
inline std::string ErrorEvent(int code)
{
    return "Event (" + std::to_string(code) + ") on line";
}

inline size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace kvtest
