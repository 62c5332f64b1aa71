/*
 * Draws a rectangle of a plug-in's pixel map onto a canvas by way of 8-bit RGBA rasters.
 * DisplayThisPixels takes the sample layout from the map's mode and builds the map image, then
 * draws from back to front: a checkerboard if the map has masks, the image, and the overlays in
 * list order. The raster builders share NewRGBARaster and FillRaster and differ in the colour they
 * compute for each position. A raster that cannot be allocated ends the work with memFullErr.
 */
#include "host/PixelDisplay.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>

#include "host/ColorLattices.h"
#include "platform/RasterImage.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PIResultCodes.h"
#include "ui/Painters.h"

namespace {

constexpr OSErr kModeNotDrawn = -1;

// Colour space, components and sample size of a map mode (GetImageMapInfo).
struct ImageMapInfo {
    enum class Space { Gray, RGB, CMYK } space;
    int components;
    int bytesPerSample;
};

using RGBA = std::array<uint8_t, 4>;

std::optional<ImageMapInfo> GetImageMapInfo(int32_t mode)
{
    switch (mode) {
    case plugInModeGrayScale: return ImageMapInfo{ImageMapInfo::Space::Gray, 1, 1};
    case plugInModeGray16: return ImageMapInfo{ImageMapInfo::Space::Gray, 1, 2};
    case plugInModeRGBColor: return ImageMapInfo{ImageMapInfo::Space::RGB, 3, 1};
    case plugInModeRGB48: return ImageMapInfo{ImageMapInfo::Space::RGB, 3, 2};
    case plugInModeCMYKColor: return ImageMapInfo{ImageMapInfo::Space::CMYK, 4, 1};
    case plugInModeCMYK64: return ImageMapInfo{ImageMapInfo::Space::CMYK, 4, 2};
    default: return std::nullopt;
    }
}

// An 8-bit RGBA raster of the size; none when its memory cannot be had.
std::optional<plat::RasterImage> NewRGBARaster(int width, int height)
{
    plat::RasterImage raster;
    raster.width = static_cast<uint32_t>(width);
    raster.height = static_cast<uint32_t>(height);
    raster.depth = 8;
    raster.colourMode = plat::kColourModeRGB;
    raster.channels = 4;
    try {
        // Dividing the limit avoids an overflow in the product tested. The height is at least 1,
        // because DisplayThisPixels turns empty rectangles away first.
        if (raster.RowBytes() > raster.samples.max_size() / raster.height)
            return std::nullopt;
        raster.samples.resize(raster.RowBytes() * raster.height);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
    return raster;
}

template <typename PixelAt>
void FillRaster(plat::RasterImage& raster, PixelAt pixelAt)
{
    // One pointer runs through the whole raster, which relies on rows of four bytes per pixel with
    // no padding between them.
    uint8_t* sample = raster.samples.data();
    for (int row = 0; row < static_cast<int>(raster.height); ++row) {
        for (int column = 0; column < static_cast<int>(raster.width); ++column, sample += 4) {
            const RGBA pixel = pixelAt(row, column);
            std::copy(pixel.begin(), pixel.end(), sample);
        }
    }
}

// Samples are read as bytes: the high byte of a little-endian 16-bit sample.
uint8_t ReadSample(const uint8_t* sample, int bytesPerSample)
{
    return bytesPerSample == 2 ? sample[1] : sample[0];
}

RGBA PixelColour(const ImageMapInfo& info, const uint8_t* pixel, int samples)
{
    // Room for four colour samples and one alpha. Samples that the pixel lacks stay 0, and those
    // beyond the fifth are ignored.
    std::array<uint8_t, 5> value{};
    for (int i = 0; i < samples && i < static_cast<int>(value.size()); ++i)
        value[static_cast<size_t>(i)] = ReadSample(pixel + i * info.bytesPerSample, info.bytesPerSample);
    // The sample right behind the colour is the alpha: RGB with 4 samples takes value[3], while
    // RGB with 3 is opaque.
    const uint8_t alpha = samples > info.components ? value[static_cast<size_t>(info.components)] : 255;
    switch (info.space) {
    case ImageMapInfo::Space::Gray: return {value[0], value[0], value[0], alpha};
    case ImageMapInfo::Space::RGB: return {value[0], value[1], value[2], alpha};
    case ImageMapInfo::Space::CMYK: {
        const auto rgb = CMYK2Long(value[0], value[1], value[2], value[3]);
        return {rgb[0], rgb[1], rgb[2], alpha};
    }
    }
    return {};
}

const uint8_t* At(const void* base, int64_t rowBytes, int64_t colBytes, int row, int column)
{
    // The strides are 64-bit, so the products are too and large maps do not overflow int.
    return static_cast<const uint8_t*>(base) + row * rowBytes + column * colBytes;
}

// The map's pixels; where the map has a mask, its byte scales the pixel's alpha.
std::optional<plat::RasterImage> MakeMapImage(const PSPixelMap& map, const ImageMapInfo& info, int width,
                                              int height)
{
    auto image = NewRGBARaster(width, height);
    if (!image)
        return image;
    // The count comes from the pixel stride: 8 bytes of 2-byte samples make 4, which for RGB means
    // colour and alpha.
    const int samples = map.colBytes / info.bytesPerSample;
    // Only the first mask is used, and one without data leaves the alpha as it was.
    const PSPixelMask* mask = map.masks && map.masks->maskData ? map.masks : nullptr;
    const int maskColBytes = mask && mask->colBytes > 0 ? mask->colBytes : 1;
    FillRaster(*image, [&](int row, int column) {
        RGBA colour = PixelColour(info, At(map.baseAddr, map.rowBytes, map.colBytes, row, column), samples);
        if (mask) {
            const int shown = *At(mask->maskData, mask->rowBytes, maskColBytes, row, column);
            // An alpha of 200 under a mask byte of 128 becomes 200 * 128 / 255 = 100; 255 keeps it
            // and 0 hides the pixel.
            colour[3] = static_cast<uint8_t>(colour[3] * shown / 255);
        }
        return colour;
    });
    return image;
}

std::optional<plat::RasterImage> MakeOverlayImage(const PSPixelOverlay& overlay, int width, int height)
{
    auto image = NewRGBARaster(width, height);
    if (!image)
        return image;
    FillRaster(*image, [&](int row, int column) {
        const int v = *At(overlay.data, overlay.rowBytes, overlay.colBytes, row, column);
        // Overlay data works inverted: 0 shows the colour at the overlay's opacity and 255 shows
        // none. With v = 55 and opacity 128 the alpha is 200 * 128 / 255 = 100.
        return RGBA{overlay.red, overlay.green, overlay.blue, static_cast<uint8_t>((255 - v) * overlay.opacity / 255)};
    });
    return image;
}

// Floor division, for squares left of or above the canvas's origin.
int64_t Square(int64_t coordinate) { return coordinate >= 0 ? coordinate / 8 : (coordinate - 7) / 8; }

// The checkerboard under the destination, laid from the canvas's origin in 16 x 16 tiles: 8 x 8
// squares of grey 0.8 at each tile's top-left and bottom-right, white elsewhere.
std::optional<plat::RasterImage> MakeCheckerboard(int32_t top, int32_t left, int width, int height)
{
    auto image = NewRGBARaster(width, height);
    if (!image)
        return image;
    FillRaster(*image, [&](int row, int column) -> RGBA {
        // An even sum of square indexes is grey. Flooring puts column -1 in square -1, so it
        // differs from column 0 in the same row, where plain division would join both into one
        // wide square.
        const bool grey = (Square(int64_t{top} + row) + Square(int64_t{left} + column)) % 2 == 0;
        return grey ? RGBA{204, 204, 204, 255} : RGBA{255, 255, 255, 255};
    });
    return image;
}

} // namespace

OSErr DisplayThisPixels(const PSPixelMap& map, const VRect& sourceRect, int32_t destinationRow,
                        int32_t destinationColumn, ui::Canvas& canvas)
{
    const auto info = GetImageMapInfo(map.imageMode);
    if (!info)
        return kModeNotDrawn;
    // Widened before subtracting, since the distance between two 32-bit coordinates may not fit 32
    // bits.
    const int64_t width = int64_t{sourceRect.right} - sourceRect.left;
    const int64_t height = int64_t{sourceRect.bottom} - sourceRect.top;
    // An empty rectangle or a map without pixels is nothing to draw, not an error.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX || !map.baseAddr)
        return noErr;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    // Built before the first drawing call, so running out of memory here leaves the canvas
    // untouched. A failure at an overlay comes after the image is already drawn.
    const auto image = MakeMapImage(map, *info, w, h);
    if (!image)
        return memFullErr;
    const ui::RectF destination{double(destinationColumn), double(destinationRow), double(w), double(h)};
    // Tests for the mask record, not its data, so a mask without data still gets the checkerboard.
    if (map.masks) {
        const auto checkerboard = MakeCheckerboard(destinationRow, destinationColumn, w, h);
        if (!checkerboard)
            return memFullErr;
        canvas.DrawImage(destination, *checkerboard);
    }
    canvas.DrawImage(destination, *image);
    for (const PSPixelOverlay* overlay = map.pixelOverlays; overlay; overlay = overlay->next) {
        // An overlay without data is skipped, but the chain behind it is still followed.
        if (!overlay->data)
            continue;
        const auto overlayImage = MakeOverlayImage(*overlay, w, h);
        if (!overlayImage)
            return memFullErr;
        canvas.DrawImage(destination, *overlayImage);
    }
    return noErr;
}
