#pragma once
// Host-scripting members that read the animation timeline's times and the target layer's video
// status, read the host's working colour profile, and convert or assign the target document's
// profile. Results as every member of the library (PSActionsShared.h).

#include <cstdint>
#include <string>

// A time of the timeline: whole seconds are ADDED to `seconds` (callers pass 0); `frame` and
// `frameRate` are written when the host gives them. No time object at all is not an error.
int32_t GetCurrentFrame(int& seconds, int& frame, double& frameRate);
int32_t GetWorkInFrame(int& seconds, int& frame, double& frameRate);
int32_t GetWorkOutFrame(int& seconds, int& frame, double& frameRate);

// 1 when the target layer is a video layer, 0 when not; left alone when the host's answer cannot
// be read.
int32_t GetIsVideoLayer(unsigned char& isVideo);

// Appends the name of the host's working profile for image mode 1 (gray), 3 (RGB) or 4 (CMYK);
// -1 for any other mode, before anything is asked of the host.
int32_t GetWorkingProfile(std::string& name, int mode);

// A cancel by the user (-128) counts as success.
int32_t ConvertToICCProfile(const char* profileName);
int32_t AssignICCProfile(const char* profileName);
