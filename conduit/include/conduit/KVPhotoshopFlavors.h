#pragma once
// The image editor's flavours: the number the conduit's settings keep, the application name by
// which the workspace finds it, and its Paths file in the user's preferences folder, whose first
// line names the application. One table for the conduit and for the editor's stand-in that
// installs itself as a flavour.

#include <string>

namespace KVPhotoshopFlavors {

inline constexpr int kFlavorCount = 7; // 0 to 6; 6 is "none of these"

// The application name of a flavour that can be driven (0, 1, 2, 4); null for the others.
const char* ApplicationName(int flavour);

// The Paths file of flavours 0, 1, 2 and 4 ("<preferences>/Adobe Photoshop CS5 Paths", the
// preferences folder being $XDG_CONFIG_HOME); empty for the others.
std::string PathsFile(int flavour);

// `path` with a leading "~" (alone or before "/") replaced by the home folder, named without
// trailing slashes.
std::string ExpandTilde(const std::string& path);

} // namespace KVPhotoshopFlavors
