#pragma once
// Moves pixels between the host and an image cache inside a filter or selection call: tile by
// tile through the filter record's state advance, converting the host's 8-, 16- or 32-bit samples
// to the 8 bits per channel the filter works in, and back; and a selection through the selection
// module's new channel. Main thread only, inside a host call.

#include "pluginapi/PIFilter.h"
#include "pluginapi/PISelection.h"

class LumakPSImageCache;

class LumakPSFilterIO {
public:
    // Tile side used when the host offers no tile size.
    static constexpr int kDefaultTileSide = 512;

    // Makes the cache the host's target layer at 8 bits per channel, with the transparency as an
    // extra channel, a selection-mask plane when the filter case has a selection, and a layer-mask
    // plane when the cache asks for it and the target layer's mask exists and is shown; also the
    // image's profile and, for RGB images of a host that displays pixels, the display table.
    // 0, the host's error, the cache's allocation error (-108), or -1 (logged).
    static int GetImage(LumakPSImageCache* cache, FilterRecord* record);

    // Writes the cache into the host's image at the host's depth. 0, the host's error, 1004 for a
    // cache depth the host's depth cannot take, or -1 (each logged).
    static int SetImage(const LumakPSImageCache* cache, FilterRecord* record);

    // Writes the cache's selection mask (everything selected where it has none) into the
    // selection module's new channel. 0, the host's error, or -1.
    static int SetSelection(const LumakPSImageCache* cache, PISelectionParams* params);
};
