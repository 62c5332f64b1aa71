#pragma once
// Reading the log back in tests of code that reports its failures there.

#include <cstddef>
#include <string>
#include <vector>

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

// The log cut into its lines; a last entry that does not end its line comes back as the last
// element, so that a test can see it.
inline std::vector<std::string> LogLines()
{
    const std::string text = LogText();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start) + "<no line end>");
    return lines;
}

} // namespace kvtest
