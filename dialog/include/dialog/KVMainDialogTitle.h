#pragma once
// The texts of the main dialog's title and document menu item: the document's name as the host
// gives it, the image mode and depth, and the preview's zoom.

#include <string>

#include "pluginapi/PIFilter.h"

namespace KVMainDialogTitle {

// The document's Unicode name ('unnm' of '8BIM') as UTF-8, read no further than the handle's
// size; empty without a record, its property or handle procedures, or a name.
std::string DocumentName(const FilterRecord* record);

// "33.30%" for a fraction of a per cent above 0.01, else whole per cent ("50%").
std::string ZoomText(float magnification);

struct ModeAndDepth {
    std::string mode;
    int depth = 0;
};
// "RGB" or "GRAY" with 8 or 16 for the host's modes 3, 11, 1, 10; empty and 0 for any other;
// "RGB" and 8 without a record.
ModeAndDepth ImageModeAndDepth(const FilterRecord* record);

// "<name> <mode>/<depth> (<zoom>)".
std::string DocumentMenuText(const std::string& name, const ModeAndDepth& mode, const std::string& zoom);

// "<nib title> - <name> (<zoom>)".
std::string WindowTitle(const std::string& nibTitle, const std::string& name, const std::string& zoom);

} // namespace KVMainDialogTitle
