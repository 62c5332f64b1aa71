/*
 * Works out where text, images and buttons sit inside a list cell, as plain arithmetic on
 * rectangles with no state.
 */
#include "dialog/KV2ListCells.h"

#include <cmath>

LumakRect KV2TextListCell::TextFrame(const LumakRect& cellFrame, double textHeight, double margin)
{
    LumakRect frame = cellFrame;
    // Text 20 high in a cell 30 high is moved down by 5; text taller than the cell keeps the
    // cell's own height.
    if (frame.height > textHeight) {
        frame.y += (frame.height - textHeight) / 2.0;
        frame.height = textHeight;
    }
    frame.x += margin;
    frame.width -= margin;
    return frame;
}

LumakSize KV2OnOffButtonCell::CellSize(const LumakSize& standard, double imageWidth)
{
    return {standard.width + kImageInset + imageWidth, standard.height};
}

LumakRect KV2OnOffButtonCell::ImageFrame(const LumakRect& cellFrame, const LumakSize& image, bool flipped)
{
    if (image.width <= 0 || image.height <= 0)
        return {};
    // Flipped, the result is the image's bottom edge: a cell 20 high and an image 10 high give 15,
    // against 5 when not flipped.
    const double offset = flipped ? (cellFrame.height + image.height) / 2.0 : (cellFrame.height - image.height) / 2.0;
    return {cellFrame.x + kImageInset, cellFrame.y + std::ceil(offset), image.width, image.height};
}

LumakRect KV2OnOffButtonCell::ButtonFrame(const LumakRect& cellFrame, double imageWidth)
{
    // Without an image no strip is set aside, and the button gets the whole cell.
    if (imageWidth <= 0)
        return cellFrame;
    const double strip = kImageInset + imageWidth;
    return {cellFrame.x + strip, cellFrame.y, cellFrame.width - strip, cellFrame.height};
}
