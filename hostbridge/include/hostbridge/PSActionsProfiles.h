#pragma once
// The colour profiles around the host-scripting library: the installed RGB display profiles, and
// the ICC data of the host's working profile from the host's colour-settings file.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

// Appends the name of every RGB display profile installed in the system's and the user's profile
// folders (/usr/share/color/icc, $XDG_DATA_HOME/icc, ~/.color/icc), folder by folder in name
// order; the list is not emptied first. Files that are no profile are passed over. Answers 0.
int32_t GetICCProfileList(std::list<std::string>& names);

// The ICC data of the host's working profile for an image mode (RGB 3, 11, 16; gray 1, 10, 17;
// CMYK 4, 13), read from the colour-settings file of the host's settings folder, in a new array
// the caller deletes with delete[]; `size` is its length. Null with `size` 0 on any failure.
unsigned char* GetWorkingICCProfile(int mode, unsigned long& size);

// The working profile for an image mode out of the bytes of a colour-settings file, as
// GetWorkingICCProfile reads it; empty when the file holds none.
std::vector<uint8_t> WorkingProfileFromColorSettings(std::string_view bytes, int mode);
