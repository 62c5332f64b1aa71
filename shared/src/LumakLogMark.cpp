/*
 * Examines what was added to the error log after a mark was set. The constructor records the log's
 * size, and each query dumps the log afresh and scans the text beyond that size line by line.
 */
#include "shared/LumakLogMark.h"

#include <functional>
#include <memory>
#include <string_view>

#include "shared/LumakErrors.h"

namespace {

constexpr std::string_view kBannerStart = "=====";
constexpr std::string_view kErrorEntryStart = "Event (";
constexpr std::string_view kAlertStart = "Alert> ";

bool StartsWith(std::string_view line, std::string_view start) { return line.substr(0, start.size()) == start; }

void ForEachLine(std::string_view text, const std::function<void(std::string_view)>& visit)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        visit(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

} // namespace

LumakLogMark::LumakLogMark() : size_(LumakErrors::ErrorLogSize()) {}

std::string LumakLogMark::TextSince() const
{
    const std::unique_ptr<char[]> log(LumakErrors::DumpErrorLog());
    if (!log)
        return {};
    const std::string text(log.get());
    // A log now shorter than the mark is no longer the one measured, so all its text counts as
    // new.
    return static_cast<long>(text.size()) < size_ ? text : text.substr(static_cast<size_t>(size_));
}

bool LumakLogMark::UserCancelLoggedSince() const
{
    bool cancelled = false;
    bool cancelledAtLastBanner = false;
    ForEachLine(TextSince(), [&](std::string_view line) {
        // Only a banner makes the state count. A cancel entry followed by an error entry and then
        // a banner gives false, and entries after the last banner change nothing.
        if (StartsWith(line, kBannerStart))
            cancelledAtLastBanner = cancelled;
        else if (line == kLumakUserCancelledEntry)
            cancelled = true;
        else if (StartsWith(line, kErrorEntryStart) || StartsWith(line, kAlertStart))
            cancelled = false;
    });
    return cancelledAtLastBanner;
}

std::string LumakLogMark::LastWordedEntrySince() const
{
    std::string last;
    ForEachLine(TextSince(), [&last](std::string_view line) {
        if (!line.empty() && !StartsWith(line, kBannerStart) && !StartsWith(line, kErrorEntryStart))
            last = line;
    });
    return last;
}
