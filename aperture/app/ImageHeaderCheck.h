#pragma once
// What makes an input file unfit for a run, found before the run: missing, unreadable, not an
// image, a colour mode or depth the photo application does not hand over, too large, several
// pages or layers, from the file's headers alone.
#include <optional>
#include <string>

struct ImageRefusal {
    std::string words;
    int code;
};

std::optional<ImageRefusal> CheckImageHeader(const std::string& path);
