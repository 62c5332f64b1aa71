#pragma once
// What the full-size render writes where the image is not opaque: the image's own alpha where only
// the blur and the adjustments act, and where the grain or the vignette cover transparent pixels
// their "over" coverage, with the colour that flattens to what the preview shows.

#include "pluginapi/PITypes.h"

class LumakImageTile;
class LumakPSImageCache;

namespace KVRenderCoverage {

// Some pixel of `area` of the cache is not opaque (a cache without alpha has none).
bool AnyTransparent(const LumakPSImageCache& cache, VRect area);

// `tile` holds the render of `area`, drawn as if every image texel were opaque; `overBlack` and
// `overWhite` the grain and the vignette alone, drawn over black and over white. `tile` receives
// the colour and alpha that, flattened, show the grain and the vignette over the image with its
// own alpha.
void KeepCoverage(LumakImageTile& tile, LumakImageTile& overBlack, LumakImageTile& overWhite,
                  const LumakPSImageCache& cache, VRect area);

} // namespace KVRenderCoverage
