#pragma once
// Drawing a plug-in's pixel map (displayPixels): the map's pixels over a checkerboard where it
// has a mask, then its coloured overlays, on a canvas of the window layer.

#include "pluginapi/PIPixelMap.h"
#include "pluginapi/PITypes.h"

namespace ui {
class Canvas;
}

// Draws the map's image (which begins at its base address; the source rectangle gives its size)
// with its top-left corner at (destinationRow, destinationColumn). -1 for a map mode that cannot
// be drawn, memFullErr when the image cannot be made.
OSErr DisplayThisPixels(const PSPixelMap& map, const VRect& sourceRect, int32_t destinationRow,
                        int32_t destinationColumn, ui::Canvas& canvas);
