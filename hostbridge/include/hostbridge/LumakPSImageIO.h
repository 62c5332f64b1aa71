#pragma once
// The front through which the rest of the system moves pixels between the host and an image
// cache. With a filter record (or selection parameters) it transfers at once; without one, in
// plug-in code that runs outside a filter call, it plays the hidden transfer plug-in's event with
// the cache's address, and that plug-in, which the host calls with a record, does the transfer in
// this process. Main thread only.

#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PISelection.h"

class LumakPSImageCache;

class LumakPSImageIO {
public:
    static constexpr const char* kHiddenFilterEvent = "com.lumakworks.Kestrovane2.hiddenfilter";
    static constexpr const char* kHiddenSelectionEvent = "com.lumakworks.Kestrovane2.hiddenselection";

    // Fills the cache with the host's target layer. Without a record the layer is rasterised
    // first and its layer mask is used when it is enabled. 0, or the failure (logged): the host's
    // error, the transfer's result, or 1001 when a host suite cannot be used.
    static int GetImageFromPS(LumakPSImageCache* cache, FilterRecord* record);

    // Writes the cache into the host's target layer. 0, the host's error or the transfer's result
    // (logged), or -1.
    static int PutImageToPS(const LumakPSImageCache* cache, FilterRecord* record);

    // Makes the host's selection from the cache's mask plane; 0 at once when it has none.
    static int PutSelectionToPS(const LumakPSImageCache* cache, PISelectionParams* params);
};
