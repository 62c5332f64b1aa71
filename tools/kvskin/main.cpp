// Draws the window skin's images: kvskin <output folder>; and the preview's tool cursors:
// kvskin --cursors <output folder>. Every piece is computed from a few shapes and grey ramps, so
// the images are reproducible byte for byte.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"

namespace {

// Write() steps through the members starting at r, so their order is the channel order in the
// raster.
struct Rgba {
    double r, g, b, a; // 0..1
};

using Shader = std::function<Rgba(double x, double y)>;

// Coverage of a rounded rectangle at a pixel, 4 × 4 samples.
double RoundedCoverage(double px, double py, double left, double top, double right, double bottom, double radius)
{
    // The samples sit at the centres of a 4 × 4 grid, at offsets 0.125, 0.375, 0.625 and 0.875, so
    // coverage comes in steps of 1/16.
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const double x = px + (sx + 0.5) / 4.0;
            const double y = py + (sy + 0.5) / 4.0;
            if (x < left || x > right || y < top || y > bottom)
                continue;
            // The nearest point of the rectangle inset by the radius decides: a sample counts when
            // it lies within the radius of that point. In a 14 × 14 box with radius 3, the sample
            // (0.125, 0.125) clamps to (3, 3), about 4.07 away, and is left out. The box must be
            // at least twice the radius in width and height, or the clamp bounds would cross.
            const double cx = std::clamp(x, left + radius, right - radius);
            const double cy = std::clamp(y, top + radius, bottom - radius);
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                ++inside;
        }
    return inside / 16.0;
}

bool Write(const std::string& folder, const std::string& file, int width, int height, const Shader& shade)
{
    plat::RasterImage raster;
    raster.width = uint32_t(width);
    raster.height = uint32_t(height);
    raster.depth = 8;
    raster.colourMode = plat::kColourModeRGB;
    raster.channels = 4;
    raster.samples.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Shaders receive the pixel's top left corner, not its centre; they add 0.5 or sample
            // within the pixel themselves.
            const Rgba c = shade(x, y);
            uint8_t* p = &raster.samples[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Clamping first keeps the rounded value within a byte. A level of 0.5 becomes 127.5
            // and is stored as 128.
            for (int i = 0; i < 4; ++i)
                p[i] = uint8_t(std::lround(std::clamp((&c.r)[i], 0.0, 1.0) * 255.0));
        }
    // The name picks the format: "ButtonLeftN.tiff" stays as it is and is written as TIFF, while
    // "ButtonFillN" gets ".png" added. The size test also keeps the subtraction from wrapping on
    // short names.
    const bool tiff = file.size() > 5 && file.compare(file.size() - 5, 5, ".tiff") == 0;
    const std::string path = folder + "/" + file + (tiff ? "" : ".png");
    std::string error;
    auto source = plat::ImageSource::CreateWithRaster(std::move(raster), tiff ? plat::kImageTypeTIFF : plat::kImageTypePNG);
    if (!plat::WriteImageFile(*source, path, source->Type(), {}, &error)) {
        std::fprintf(stderr, "kvskin: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

Rgba Grey(double level, double alpha = 1.0) { return {level, level, level, alpha}; }

// The bezel's face: a grey ramp from top to bottom per state, a darker rim.
struct Face {
    double top, bottom, rim, alpha;
};

Face FaceOf(char state)
{
    // The ramp for 'P' gets lighter downwards, the others darker. 'N' takes the default.
    switch (state) {
    case 'P':
        return {0.62, 0.74, 0.30, 1.0};
    case 'D':
        return {0.96, 0.90, 0.70, 0.55};
    default:
        return {0.99, 0.84, 0.45, 1.0};
    }
}

constexpr int kBezelHeight = 21;
constexpr double kBezelRadius = 4.0;

// One cap or the fill of a bezel: the part of a long rounded bar that falls inside the image.
Shader Bezel(char state, double barLeft, double barRight)
{
    const Face face = FaceOf(state);
    return [=](double x, double y) {
        // The inner bar is inset by 1 with a radius smaller by 1, so both share their corner
        // centres and the rim stays one pixel wide around the curve.
        const double outer = RoundedCoverage(x, y, barLeft, 0.0, barRight, kBezelHeight, kBezelRadius);
        const double inner = RoundedCoverage(x, y, barLeft + 1, 1.0, barRight - 1, kBezelHeight - 1, kBezelRadius - 1);
        // Taken at the row's centre: row 10 gives exactly 0.5, which for 'N' is a fill of 0.915.
        const double t = (y + 0.5) / kBezelHeight;
        const double fill = face.top + (face.bottom - face.top) * t;
        // inner / outer is the share of the covered area that lies inside the rim, so the level
        // blends from rim to fill. Row 0 has no inner coverage and shows the plain rim. Outside
        // the bar the test avoids dividing by zero, and alpha is 0 there anyway.
        const double level = face.rim + (fill - face.rim) * (outer > 0 ? inner / outer : 0);
        return Grey(level, outer * face.alpha);
    };
}

// The pop-up's arrows on its right cap.
Shader PopUpRight(char state, int width)
{
    const Shader bezel = Bezel(state, -40.0, width);
    const double alpha = FaceOf(state).alpha;
    return [=](double x, double y) {
        const double cx = width - 9.5;
        const double dy = std::abs(y + 0.5 - kBezelHeight / 2.0);
        // Draws two triangles mirrored about row 10, pointing away from each other. At width 20
        // the centre is column 10: two rows from the middle the half width is 3.5, giving 7
        // pixels, and five rows away it is 0.5, giving 1 pixel.
        const bool arrow = dy >= 1.5 && dy <= 5.5 && std::abs(x + 0.5 - cx) <= 5.5 - dy;
        return arrow ? Grey(0.15, alpha) : bezel(x, y);
    };
}

Shader Checkbox(bool on, char state)
{
    const Face face = FaceOf(state);
    return [=](double x, double y) {
        const double outer = RoundedCoverage(x, y, 0.0, 0.0, 14.0, 14.0, 3.0);
        const double inner = RoundedCoverage(x, y, 1.0, 1.0, 13.0, 13.0, 2.0);
        const double fill = face.top + (face.bottom - face.top) * (y + 0.5) / 14.0;
        double level = face.rim + (fill - face.rim) * (outer > 0 ? inner / outer : 0);
        // The tick: two strokes, from (3.5, 7) down to (6, 10.5) and up to (11, 3.5).
        const double px = x + 0.5;
        const double py = y + 0.5;
        // The tolerance of 1.2 is measured vertically from the stroke's centre line, at the pixel
        // centre. For pixel (5, 9) the line is at 7 + 2 * 1.4 = 9.8 and the centre at 9.5, so it
        // belongs to the tick.
        const bool first = px >= 3 && px <= 6 && std::abs(py - (7 + (px - 3.5) * 1.4)) <= 1.2;
        const bool second = px >= 6 && px <= 11.5 && std::abs(py - (10.5 - (px - 6) * 1.27)) <= 1.2;
        // The tick replaces just the level, so it fades with the box where the face's alpha is
        // below 1.
        if (on && (first || second))
            level = 0.1;
        return Grey(level, outer * face.alpha);
    };
}

// A corner of the frame: a 1-pixel arc of light (top) or shade (bottom) along the rounded edge.
Shader Corner(bool top, bool left)
{
    return [=](double x, double y) {
        // Mirroring within the 6-pixel image lets one top left corner serve for the four. The 12 ×
        // 12 box is larger than the image, which keeps its far edges out of view.
        const double fx = left ? x : 5 - x;
        const double fy = top ? y : 5 - y;
        const double outer = RoundedCoverage(fx, fy, 0, 0, 12, 12, 5);
        const double inner = RoundedCoverage(fx, fy, 1, 1, 12, 12, 4);
        const double arc = std::max(0.0, outer - inner);
        return top ? Grey(0.95, arc * 0.8) : Grey(0.25, arc * 0.8);
    };
}

Shader ResizeControl()
{
    return [](double x, double y) {
        // x + y is constant along a diagonal rising to the right. As x and y are whole numbers,
        // each band is one diagonal: dark at 6, 10 and 14, each with a light one just below it.
        const double d = x + y;
        const bool line = (d >= 6 && d < 7) || (d >= 10 && d < 11) || (d >= 14 && d < 15);
        const bool light = (d >= 7 && d < 8) || (d >= 11 && d < 12) || (d >= 15 && d < 16);
        return line ? Grey(0.45) : light ? Grey(1.0, 0.8) : Grey(0, 0);
    };
}

// Cursor shapes: inside a shape widened by `grow` on every side.
using Shape = std::function<bool(double x, double y, double grow)>;

double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    // Projects the point onto the line and clamps to the segment, which is what rounds a stroke's
    // ends. For (13, 4) and a segment from (0, 0) to (10, 0), t is 1.3, clamped to 1, and the
    // distance is 5. The end points must differ, or the divisor is zero.
    const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

// A stroke of the width between two points, with round ends.
Shape Stroke(double x0, double y0, double x1, double y1, double width)
{
    return [=](double x, double y, double grow) { return SegmentDistance(x, y, x0, y0, x1, y1) <= width / 2 + grow; };
}

Shape Ring(double cx, double cy, double radius, double width)
{
    // The band widens inwards as well as outwards: radius 5.5 and width 2 cover distances 4.5 to
    // 6.5, and a grow of 1.25 makes that 3.25 to 7.75.
    return [=](double x, double y, double grow) { return std::abs(std::hypot(x - cx, y - cy) - radius) <= width / 2 + grow; };
}

Shape Union(std::vector<Shape> shapes)
{
    // The closure keeps its own copy of the shapes, so it can outlive this call. Growing each part
    // grows the union, so the edge follows the joined outline.
    return [=](double x, double y, double grow) {
        return std::any_of(shapes.begin(), shapes.end(), [&](const Shape& shape) { return shape(x, y, grow); });
    };
}

// A white shape with a black edge on a transparent ground, 4 × 4 samples a pixel, so that the
// cursor reads on light and dark pictures alike.
Shader Cursor(const Shape& shape)
{
    return [=](double px, double py) {
        int white = 0;
        int edge = 0;
        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx) {
                const double x = px + (sx + 0.5) / 4.0;
                const double y = py + (sy + 0.5) / 4.0;
                // The plain shape is tested first, so the edge of one part does not cut through
                // another part that overlaps it.
                if (shape(x, y, 0.0))
                    ++white;
                else if (shape(x, y, 1.25))
                    ++edge;
            }
        // Grey is the white share of the covered samples, alpha the covered share of the 16. With
        // 4 white and 8 edge samples the level is 1/3 and alpha 0.75.
        return white + edge == 0 ? Grey(0, 0) : Grey(double(white) / (white + edge), (white + edge) / 16.0);
    };
}

// Every cursor is 21 × 21 with its hot spot at (10, 10): the lens centre of the zoom cursors.
constexpr int kCursorSide = 21;

Shape Magnifier(int sign)
{
    // The lens centre 10.5 is the middle of pixel 10. A zero sign leaves the lens empty, a
    // negative one adds a bar, and a positive one crosses that bar to make a plus.
    std::vector<Shape> parts{Ring(10.5, 10.5, 5.5, 2.0), Stroke(15.0, 15.0, 19.0, 19.0, 3.0)};
    if (sign != 0)
        parts.push_back(Stroke(8.0, 10.5, 13.0, 10.5, 1.5));
    if (sign > 0)
        parts.push_back(Stroke(10.5, 8.0, 10.5, 13.0, 1.5));
    return Union(parts);
}

Shape Hand()
{
    // The stroke 6 wide is the palm; the thinner ones overlap or touch it and merge into one
    // outline.
    return Union({Stroke(7.5, 11.0, 13.5, 15.0, 6.0), Stroke(7.0, 5.0, 7.0, 11.0, 2.4), Stroke(10.0, 3.5, 10.0, 11.0, 2.4),
                  Stroke(13.0, 4.5, 13.0, 11.0, 2.4), Stroke(15.5, 7.0, 15.5, 12.0, 2.2), Stroke(4.0, 10.0, 6.5, 14.0, 2.2)});
}

Shape Crop()
{
    // Two right angles, the second a mirror image of the first across the diagonal, crossing at
    // (5.5, 5.5) and (15.5, 15.5).
    return Union({Stroke(5.5, 1.5, 5.5, 15.5, 2.0), Stroke(5.5, 15.5, 19.5, 15.5, 2.0), Stroke(1.5, 5.5, 15.5, 5.5, 2.0),
                  Stroke(15.5, 5.5, 15.5, 19.5, 2.0)});
}

bool WriteCursors(const std::string& out)
{
    // Answers false for the widened test too, so the whole image comes out transparent.
    const Shape none = [](double, double, double) { return false; };
    const std::vector<std::pair<const char*, Shape>> cursors{{"ToolHand_C", Hand()},    {"Zoomin_C", Magnifier(1)},
                                                             {"ZoomOut_C", Magnifier(-1)}, {"ZoomLimit_C", Magnifier(0)},
                                                             {"ToolCrop_C", Crop()},    {"Blank_C", none}};
    bool ok = true;
    // After a failed write the remaining cursors are skipped; files already written stay.
    for (const auto& [name, shape] : cursors)
        ok = ok && Write(out, name, kCursorSide, kCursorSide, Cursor(shape));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--cursors")
        return WriteCursors(argv[2]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvskin <output folder> | kvskin --cursors <output folder>\n");
        return 2;
    }
    const std::string out = argv[1];
    bool ok = true;
    for (const char state : {'N', 'P', 'D'}) {
        const std::string s(1, state);
        // The bar's ends choose the piece. From 0 to 40, an image 8 wide shows just the left cap;
        // from -40 to 40 its single column falls on the straight middle; from -40 to 8 the right
        // cap ends at the image's edge.
        ok = ok && Write(out, "ButtonLeft" + s + ".tiff", 8, kBezelHeight, Bezel(state, 0.0, 40.0));
        ok = ok && Write(out, "ButtonFill" + s, 1, kBezelHeight, Bezel(state, -40.0, 40.0));
        ok = ok && Write(out, "ButtonRight" + s, 8, kBezelHeight, Bezel(state, -40.0, 8.0));
        ok = ok && Write(out, "PopUpLeft" + s + ".tiff", 8, kBezelHeight, Bezel(state, 0.0, 40.0));
        ok = ok && Write(out, "PopUpFill" + s, 1, kBezelHeight, Bezel(state, -40.0, 40.0));
        // The image and the shader must get the same width, since it places both the cap's right
        // edge and the arrows.
        ok = ok && Write(out, "PopUpRight" + s, 20, kBezelHeight, PopUpRight(state, 20));
        ok = ok && Write(out, "CheckboxOn" + s + ".tiff", 14, 14, Checkbox(true, state));
        ok = ok && Write(out, "CheckboxOff" + s + ".tiff", 14, 14, Checkbox(false, state));
    }
    // The side of 6 must match the mirroring in Corner(), which counts back from 5.
    ok = ok && Write(out, "IWWindowCornerTL", 6, 6, Corner(true, true));
    ok = ok && Write(out, "IWWindowCornerTR", 6, 6, Corner(true, false));
    ok = ok && Write(out, "IWWindowCornerBL", 6, 6, Corner(false, true));
    ok = ok && Write(out, "IWWindowCornerBR", 6, 6, Corner(false, false));
    ok = ok && Write(out, "IWWindowResizeControl", 11, 11, ResizeControl());
    return ok ? 0 : 1;
}
