#pragma once
// Where the list cells draw: the text cell centres its text vertically and insets it by its
// margin; the on/off button cell draws its image in a strip at its left and the button in the
// rest. Pure geometry, in the view's coordinates.

#include "ui/Painters.h"

// View coordinates, as the window layer's painters use them.
using LumakRect = ui::RectF;

struct LumakSize {
    double width = 0;
    double height = 0;
    bool operator==(const LumakSize&) const = default;
};

struct KV2TextListCell {
    // The text cell's highlight: device grey of white level 142/255.
    static constexpr double kHighlightWhite = 142.0 / 255.0;
    static LumakRect TextFrame(const LumakRect& cellFrame, double textHeight, double margin);
};

struct KV2OnOffButtonCell {
    static constexpr double kImageInset = 3.0;
    // The standard size widened by 3 plus the image's width (by 3 without an image).
    static LumakSize CellSize(const LumakSize& standard, double imageWidth);
    // Empty without an image (a zero image size).
    static LumakRect ImageFrame(const LumakRect& cellFrame, const LumakSize& image, bool flipped);
    // The frame left to the button: the cell frame without the image strip.
    static LumakRect ButtonFrame(const LumakRect& cellFrame, double imageWidth);
};
