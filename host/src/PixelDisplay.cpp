#include "host/PixelDisplay.h"

#include <array>
#include <optional>

#include <QBrush>
#include <QImage>
#include <QPainter>

#include "host/ColorLattices.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PIResultCodes.h"

namespace {

constexpr OSErr kModeNotDrawn = -1;

// Colour space, components and sample size of a map mode (GetImageMapInfo).
struct ImageMapInfo {
    enum class Space { Gray, RGB, CMYK } space;
    int components;
    int bytesPerSample;
};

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

// Saves the painter's state for one drawing and restores it after. Qt's coordinates already run
// top-down, as the interface's do, so no flip is needed.
class PSDrawContext {
public:
    explicit PSDrawContext(QPainter& painter) : painter_(painter) { painter_.save(); }
    ~PSDrawContext() { painter_.restore(); }
    PSDrawContext(const PSDrawContext&) = delete;
    PSDrawContext& operator=(const PSDrawContext&) = delete;

private:
    QPainter& painter_;
};

// A 16 x 16 tile: 8 x 8 squares of grey 0.8 at the top-left and bottom-right, white elsewhere.
QBrush CCheckerBoardPattern()
{
    QImage tile(16, 16, QImage::Format_RGB32);
    tile.fill(Qt::white);
    const QColor grey = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
    {
        QPainter painter(&tile);
        painter.fillRect(0, 0, 8, 8, grey);
        painter.fillRect(8, 8, 8, 8, grey);
    }
    return QBrush(tile);
}

// Samples are read as bytes: the high byte of a little-endian 16-bit sample.
uint8_t ReadSample(const uint8_t* sample, int bytesPerSample)
{
    return bytesPerSample == 2 ? sample[1] : sample[0];
}

QRgb PixelColour(const ImageMapInfo& info, const uint8_t* pixel, int samples)
{
    std::array<uint8_t, 5> value{};
    for (int i = 0; i < samples && i < static_cast<int>(value.size()); ++i)
        value[static_cast<size_t>(i)] = ReadSample(pixel + i * info.bytesPerSample, info.bytesPerSample);
    const int alpha = samples > info.components ? value[static_cast<size_t>(info.components)] : 255;
    switch (info.space) {
    case ImageMapInfo::Space::Gray: return qRgba(value[0], value[0], value[0], alpha);
    case ImageMapInfo::Space::RGB: return qRgba(value[0], value[1], value[2], alpha);
    case ImageMapInfo::Space::CMYK: {
        const auto rgb = CMYK2Long(value[0], value[1], value[2], value[3]);
        return qRgba(rgb[0], rgb[1], rgb[2], alpha);
    }
    }
    return 0;
}

const uint8_t* At(const void* base, int64_t rowBytes, int64_t colBytes, int row, int column)
{
    return static_cast<const uint8_t*>(base) + row * rowBytes + column * colBytes;
}

// The map's pixels; where the map has a mask, its byte scales the pixel's alpha.
QImage MakeMapImage(const PSPixelMap& map, const ImageMapInfo& info, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const int samples = map.colBytes / info.bytesPerSample;
    const PSPixelMask* mask = map.masks && map.masks->maskData ? map.masks : nullptr;
    const int maskColBytes = mask && mask->colBytes > 0 ? mask->colBytes : 1;
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < width; ++column) {
            QRgb colour = PixelColour(info, At(map.baseAddr, map.rowBytes, map.colBytes, row, column), samples);
            if (mask) {
                const int shown = *At(mask->maskData, mask->rowBytes, maskColBytes, row, column);
                colour = qRgba(qRed(colour), qGreen(colour), qBlue(colour), qAlpha(colour) * shown / 255);
            }
            line[column] = colour;
        }
    }
    return image;
}

QImage MakeOverlayImage(const PSPixelOverlay& overlay, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < width; ++column) {
            const int v = *At(overlay.data, overlay.rowBytes, overlay.colBytes, row, column);
            line[column] = qRgba(overlay.red, overlay.green, overlay.blue, (255 - v) * overlay.opacity / 255);
        }
    }
    return image;
}

} // namespace

OSErr DisplayThisPixels(const PSPixelMap& map, const VRect& sourceRect, int32_t destinationRow,
                        int32_t destinationColumn, QPainter& painter)
{
    const auto info = GetImageMapInfo(map.imageMode);
    if (!info)
        return kModeNotDrawn;
    const int64_t width = int64_t{sourceRect.right} - sourceRect.left;
    const int64_t height = int64_t{sourceRect.bottom} - sourceRect.top;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX || !map.baseAddr)
        return noErr;
    const QImage image = MakeMapImage(map, *info, static_cast<int>(width), static_cast<int>(height));
    if (image.isNull())
        return memFullErr;
    PSDrawContext context(painter);
    const QRect destination(destinationColumn, destinationRow, image.width(), image.height());
    if (map.masks)
        painter.fillRect(destination, CCheckerBoardPattern());
    painter.drawImage(destination.topLeft(), image);
    for (const PSPixelOverlay* overlay = map.pixelOverlays; overlay; overlay = overlay->next) {
        if (!overlay->data)
            continue;
        const QImage overlayImage = MakeOverlayImage(*overlay, image.width(), image.height());
        if (overlayImage.isNull())
            return memFullErr;
        painter.drawImage(destination.topLeft(), overlayImage);
    }
    return noErr;
}
