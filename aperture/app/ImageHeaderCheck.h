#pragma once
// What makes an input file unfit for a run, found before the run: missing, unreadable, not an
// image, a colour mode or depth the photo application does not hand over, too large, several
// pages or layers. The one place that opens a file's header for that, so that the platform image
// library's header-only open takes its place without touching the callers.
#include <optional>
#include <string>

struct ImageRefusal {
    std::string words;
    int code;
};

std::optional<ImageRefusal> CheckImageHeader(const std::string& path);
