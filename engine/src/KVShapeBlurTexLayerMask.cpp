// The blur mask: the focus mask computed with the focus-bug shaders' formulas, times the
// selection, moved toward sharp or blurred by the painted brush.

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/KVFocusMaskParamsFromModel.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "engine/LumakParallel.h"

namespace {

constexpr unsigned kSelectionUnit = GL_TEXTURE0 + KVLensBlurLayer::kSelectionUnitIndex;
constexpr unsigned kBrushUnit = GL_TEXTURE0 + KVLensBlurLayer::kBrushUnitIndex;
// The brush byte that leaves the mask as it is: lower bytes move it toward 0 (sharp), higher ones
// toward 255 (blurred).
constexpr int kBrushNeutral = 127;
constexpr float kInverseBrushNeutral = 0.007874016f;
constexpr float kLeastEdgeWidth = 0.01f;
// Areas larger than this are split over LumakParallel's threads, in bands of kBandRows rows.
constexpr long kParallelPixels = 4L * 256 * 256;
constexpr int kBandRows = 64;

// The level image of an extra texture, or null.
LumakImageTile* TextureLevel(unsigned unit, int level)
{
    LumakImageMipMap* mipMap = LumakTexLayer::GetTextureMipMap(unit);
    return mipMap ? mipMap->GetImageAtLevel(level) : nullptr;
}

// The first byte of pixel (x, y) of a mask image, the position clamped to it; `fallback` when
// the image holds no such row.
int MaskByte(LumakImageTile* image, int x, int y, int fallback)
{
    const int width = image->pixelWidth(), height = image->rowCount();
    if (width <= 0 || height <= 0)
        return fallback;
    const uint8_t* row = image->bits(std::clamp(y, 0, height - 1));
    return row ? row[std::size_t(std::clamp(x, 0, width - 1)) * image->stride] : fallback;
}

// The shaders' curve on the slot's iso value, with the feather, tilt and opacity of the slot.
float SlotValue(const KVFocusMaskParams& params, Vec2 p, int slot, float iso, float innerEdge,
                float centre, float limit)
{
    // The tilt moves the outer edge alone, by the position's dot product with the tilt vector, so
    // the ramp grows wider on one side of the shape and narrower on the other.
    const float tiltContrib = 2.0f * params.tiltAmount[slot] *
                              (p.x * params.tiltVector[slot].x + p.y * params.tiltVector[slot].y);
    const float outer = centre + params.feather[slot] + tiltContrib;
    // Zero feather puts both edges at the centre, so the outer one is then set 0.01 further out to
    // leave a ramp. With feather 0.5, no tilt and centre 1, a round slot's ramp runs from 0.5 to
    // 1.5 if the limit allows it, and iso 1 gives t = 0.5 and a curve value of 0.5.
    const float outerEdge =
        innerEdge + kLeastEdgeWidth > outer ? innerEdge + kLeastEdgeWidth : std::min(outer, limit);
    float t = (iso - innerEdge) / (outerEdge - innerEdge);
    // NaN fails both comparisons and passes through, which the isnan test below relies on.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // Less opacity raises the floor: at 0.6 the sharpest value is 0.4, and the sum, up to 1.4, is
    // cut back to 1 at the end.
    const float value = t * t * (3.0f - 2.0f * t) + (1.0f - params.opacity[slot]);
    // A slot without extent (zero width or height) gives 0 x infinity: it sharpens nothing.
    if (std::isnan(value))
        return 1.0f;
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace

float KVShapeBlurTexLayer::smoothstep(float edge0, float edge1, float x)
{
    float t = (x - edge0) / (edge1 - edge0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

Vec2 KVShapeBlurTexLayer::ModelCoord(const KVFocusMaskParams& params, int x, int y, int slot)
{
    // The offset from the slot's centre, turned by its angle, in units of half the image. With w =
    // 200, centre 0.5, angle 0 and x = 150, dx is 50 and the result 0.01 * (-100 + 50) + 1 = 0.5.
    const float w = params.imageSize.x, h = params.imageSize.y;
    const float dx = float(x) - w * params.center[slot].x;
    const float dy = float(y) - h * params.center[slot].y;
    const float c = params.cosAngle[slot], s = params.sinAngle[slot];
    return Vec2{(2.0f / w) * (-0.5f * w + (c * dx + s * dy)) + 1.0f,
                (2.0f / h) * (-0.5f * h + (c * dy - s * dx)) + 1.0f};
}

float KVShapeBlurTexLayer::RoundMaskValue(const KVFocusMaskParams& params, Vec2 p, int slot)
{
    const float iso = p.x * p.x * params.eccentricity[slot].x + p.y * p.y * params.eccentricity[slot].y;
    return SlotValue(params, p, slot, iso, 1.0f - params.feather[slot], 1.0f,
                     KVFocusMaskOuterMax(params, slot));
}

float KVShapeBlurTexLayer::PlanarMaskValue(const KVFocusMaskParams& params, Vec2 p, int slot)
{
    // The distance from the band's axis is |p.x| alone; p.y matters here just through the tilt.
    const float width = params.width[slot];
    return SlotValue(params, p, slot, std::fabs(p.x), width - params.feather[slot], width,
                     KVFocusMaskOuterMax(params, slot));
}

unsigned char KVShapeBlurTexLayer::MaskValue(const KVFocusMaskParams& params, int x, int y)
{
    // 0 is sharp and 1 blurred, and the slots multiply, so overlapping bugs sharpen further: 0.5
    // and 0.5 give 0.25, stored as 64.
    float product = 1.0f;
    const int count = std::clamp(params.count, 0, KVFocusMaskParams::kMaxBugs);
    for (int slot = 0; slot < count; ++slot) {
        if (params.shape[slot] < 0)
            continue;
        const Vec2 p = ModelCoord(params, x, y, slot);
        product *= params.shape[slot] == 1 ? PlanarMaskValue(params, p, slot)
                                           : RoundMaskValue(params, p, slot);
    }
    // An image without extent gives NaN coordinates: blurred, as without any bug.
    if (!(product >= 0.0f))
        product = 1.0f;
    return static_cast<unsigned char>(double(std::min(product, 1.0f)) * 255.0 + 0.5);
}

void KVShapeBlurTexLayer::GetBlurMask(VRect area, VRect clip, unsigned char* out,
                                      unsigned long rowBytes, int level)
{
    if (!out || area.bottom <= area.top || area.right <= area.left || clip.bottom <= clip.top ||
        clip.right <= clip.left)
        return;
    // A copy, since the coordinates must be scaled to the extent of the requested level while the
    // layer's own parameters stay as they are.
    KVFocusMaskParams params = m_maskParams;
    int width = 0, height = 0;
    LevelExtent(level, width, height);
    params.imageSize = Vec2{float(width), float(height)};
    const int rows = area.bottom - area.top;
    if (long(rows) * (area.right - area.left) <= kParallelPixels) {
        BlurMaskRows(params, area, clip, out, rowBytes, level, 0, rows);
        return;
    }
    // Rounded up to keep a short last band: 1000 rows make 16 bands, the last covering 960 to 999.
    // The bands write separate rows of `out`, so they need no lock between them.
    const int bands = (rows + kBandRows - 1) / kBandRows;
    LumakParallel::For(bands, [&](int band) {
        BlurMaskRows(params, area, clip, out, rowBytes, level, band * kBandRows,
                     std::min(rows, (band + 1) * kBandRows));
    });
}

void KVShapeBlurTexLayer::BlurMaskRows(const KVFocusMaskParams& params, const VRect& area,
                                       const VRect& clip, unsigned char* out,
                                       unsigned long rowBytes, int level, int first, int last)
{
    const bool useSelection = KVMainDialogModel::m_hasSelectionMask && m_model &&
                              m_model->SelectionMaskAsDofMask;
    LumakImageTile* selection = useSelection ? TextureLevel(kSelectionUnit, level) : nullptr;
    const bool invertSelection = selection && m_model->InvertSelectionMask;
    LumakImageTile* brush = TextureLevel(kBrushUnit, level);
    for (int i = first; i < last; ++i) {
        // Positions outside the clip take the value of its nearest edge pixel, so the whole area
        // is filled.
        const int y = std::clamp(area.top + i, clip.top, clip.bottom - 1);
        unsigned char* row = out + std::size_t(i) * rowBytes;
        for (int j = 0; j < area.right - area.left; ++j) {
            const int x = std::clamp(area.left + j, clip.left, clip.right - 1);
            int s = 255;
            if (selection) {
                s = MaskByte(selection, x, y, 255);
                if (invertSelection)
                    s = 255 - s;
            }
            // Multiplying by 257 and shifting by 16 stands in for a rounded division by 255: 255 *
            // 255 gives 255 and 128 * 128 gives 64.
            const unsigned b = (unsigned(MaskValue(params, x, y)) * unsigned(s) * 257u + 32768u) >> 16;
            const int brushByte = brush ? MaskByte(brush, x, y, kBrushNeutral) : kBrushNeutral;
            const float t = float(brushByte - kBrushNeutral) * kInverseBrushNeutral;
            // Below neutral the mask is scaled down: b = 200 with brush byte 64 gives 200 * 0.504
            // + 0.5, so 101. Above it, part of the distance to 255 is added: b = 55 with t = 0.5
            // gives 155. Brush byte 255 makes t slightly more than 1, where the formula could pass
            // 255, hence the fixed value.
            if (t <= 0.0f)
                row[j] = static_cast<unsigned char>(double(b) * double(t + 1.0f) + 0.5);
            else if (t <= 1.0f)
                row[j] = static_cast<unsigned char>(255.0f * t + float(b) - t * float(b) + 0.5f);
            else
                row[j] = 255;
        }
    }
}
