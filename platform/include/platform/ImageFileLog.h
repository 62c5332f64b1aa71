#pragma once
// The log entries of a host that could not load or save an image file, and their reason read back
// by a program that shows it on the file's error line. Here, below both, so that the program need
// not reach into the host.
#include <string>
#include <string_view>

// Each entry is `Image file "<path>` + its mark + `: <reason>`, on one line.
inline constexpr std::string_view kImageFileNotLoadedMark = "\" not loaded";
inline constexpr std::string_view kImageFileNotSavedMark = "\" not saved; the original is unchanged";

// The reason of the last such entry in `log`; empty when there is none.
inline std::string ImageFileReasonIn(std::string_view log)
{
    std::string reason;
    while (!log.empty()) {
        const size_t end = log.find('\n');
        const std::string_view line = log.substr(0, end);
        for (std::string_view mark : {kImageFileNotLoadedMark, kImageFileNotSavedMark}) {
            const size_t at = line.rfind(mark);
            const size_t colon = at == std::string_view::npos ? at : line.find(": ", at + mark.size());
            if (colon != std::string_view::npos)
                reason = line.substr(colon + 2);
        }
        log = end == std::string_view::npos ? std::string_view() : log.substr(end + 1);
    }
    return reason;
}
