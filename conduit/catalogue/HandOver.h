#pragma once
// What the catalogue hands the conduit for one image: the file itself, a copy beside it in the
// chosen format, or the file to be placed as a smart object with the path its edit is saved to.

#include <optional>
#include <string>

#include "ConduitAnswers.h"

namespace kvcatalogue {

struct HandOver {
    std::string imagePath;       // what PROCESS_IMAGE and TOUCH_IMAGE name
    std::string smartObjectPath; // where the smart object's edit is saved; empty otherwise
    std::string copyType;        // an image type: imagePath is a copy of the image to write first
};

// The copy's path beside the image: "<name>-Edit.psd" or ".tif", numbered "-Edit-2" and on when
// the name is taken. Empty when no free name is found.
std::string EditCopyPath(const std::string& image, int fileFormat);

// The paths are absolute. Nullopt, with the reason, when no free name is found for the copy or the smart object's edit.
std::optional<HandOver> DecideHandOver(const std::string& image, const HandOverSettings& settings,
                                       std::string& error);

// Writes the copy through the platform's image library: pixels, depth, profile and metadata as
// the image holds them, no colour-space or depth conversion. False, with the reason.
bool WriteHandOverCopy(const std::string& image, const HandOver& handOver, std::string& error);

} // namespace kvcatalogue
