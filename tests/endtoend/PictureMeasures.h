#pragma once
// Measures of 8-bit RGB pictures (screenshots and images read from files) that tell what a person
// would see: how much is dark, how alike two pictures are, and where a picture is sharp.

#include "platform/RasterImage.h"

namespace kvtest {

// Two JPEG encodings of one render differ by a few levels per sample.
constexpr double kJpegTolerance = 3.0;
// A preview is drawn by GL sampling at the fitted zoom and shown through the screen: its mean
// colour is within this of the written picture's.
constexpr double kPreviewColourTolerance = 12.0;

// The share of pixels whose every channel is below 16.
double DarkFraction(const plat::RasterImage& picture);
// The mean absolute difference per sample of two pictures of one size; 255 when sizes differ.
double MeanDifference(const plat::RasterImage& a, const plat::RasterImage& b);
// The mean of each channel.
struct MeanColour {
    double red = 0;
    double green = 0;
    double blue = 0;
};
MeanColour MeanColourOf(const plat::RasterImage& picture);
// The mean absolute difference of horizontally and vertically adjacent samples in the square of
// `radius` around (x, y): high where the picture is sharp, low where it is blurred.
double Sharpness(const plat::RasterImage& picture, int x, int y, int radius);
// How many rows the content of `before` moved up to show as `after` (negative: down), two pictures
// of one size: the shift at which the rows they still share match best, each sharing at least a
// quarter of the rows. 0 when the sizes differ.
int VerticalShift(const plat::RasterImage& before, const plat::RasterImage& after);
// The bounding box of the pixels within `tolerance` of `colour` in every channel (a picture of one
// colour drawn inside a screenshot); width and height 0 when there are none.
struct PictureArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    double Aspect() const { return height > 0 ? double(width) / height : 0.0; }
};
PictureArea AreaOfColour(const plat::RasterImage& picture, const MeanColour& colour, int tolerance);
// The picture scaled to width x height, each pixel the mean of the area it covers (the nearest
// pixel when enlarged); only its colour channels.
plat::RasterImage Resized(const plat::RasterImage& picture, uint32_t width, uint32_t height);
// The part of the picture inside the frame of rows and columns that are wholly black around it (a
// fitted photo inside a pane).
plat::RasterImage WithoutBlackFrame(const plat::RasterImage& picture);

} // namespace kvtest
