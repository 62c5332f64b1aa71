#pragma once
// The alpha channel in which a run keeps the filter's focus mask.

#include <string>

class LumakPSImageCache;

// "Kestrovane Mask N" for the first N from 1 that no channel of the document bears (compared
// case-sensitively); after 999 taken names, the name for 999 again.
std::string FreeMaskChannelName();

// Makes a new channel of that name, writes the mask into it and selects the composite channel
// again. Failures are not the run's: they are left to the host calls' own logging.
void StoreMaskChannel(const LumakPSImageCache& mask);
