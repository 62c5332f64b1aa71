/*
 * Paints a round, feathered brush into the first byte of each pixel of a mip-mapped mask, tile by
 * tile, and can draw the brush outline. A stroke runs from StartBrushStroke through pairs of
 * SetBrush and DrawBrushStroke to EndBrushStroke. A touched tile keeps a coverage map, which only
 * grows during the stroke, and a snapshot of the mask taken at first touch. DrawBrushStroke raises
 * the coverage with PaintDab and PaintSegment, rebuilds the mask from snapshot and coverage, then
 * uploads and invalidates the tile.
 */
#include "engine/LumakRoundBrush.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "engine/KVShapeBlurThread.h"
#include "engine/LumakGLDrawUtils.h"
#include "engine/LumakGLErrors.h"
#include "engine/LumakImageMipMap.h"
#include "engine/LumakTexLayer.h"
#include "shared/LumakErrors.h"
#include "shared/LumakImageTile.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"

namespace {

constexpr int kTile = LumakRoundBrush::kTileSize;

// The 0..65025 product divided by 255, rounded.
inline uint8_t DivideBy255(int product)
{
    // 257 / 65536 is very nearly 1 / 255, and 32768 adds the half for rounding. 25500 gives
    // 6586268 >> 16 = 100, and the largest product, 65025, gives 255 without overflowing an int.
    return uint8_t((product * 257 + 32768) >> 16);
}

// Coverage 0 returns the original in each mode, and coverage 255 gives 0, 255 or 127. With
// coverage 128 over an original of 100, kTowardSharp gives 50, kTowardBlur 178 and the default
// 114.
inline uint8_t Combine(int mode, int coverage, int original)
{
    switch (mode) {
    case LumakRoundBrush::kTowardSharp:
        return DivideBy255((255 - coverage) * original);
    case LumakRoundBrush::kTowardBlur:
        return DivideBy255((original + coverage) * 255 - original * coverage);
    default:
        return DivideBy255((255 - coverage) * original + coverage * 127);
    }
}

inline void Raise(uint8_t& coverage, double value)
{
    // Coverage keeps the largest value seen, so overlapping dabs and segments of one stroke do not
    // add up. The comparison uses the int before it is capped at 255, so a large value cannot wrap
    // around in the byte.
    const int truncated = int(value + 0.5);
    if (truncated > coverage)
        coverage = uint8_t(std::min(truncated, 255));
}

} // namespace

// A dab at a mip level: position, radii and opacity times the level's magnification.
struct LumakRoundBrush::ScaledDab {
    double h = 0;
    double v = 0;
    double radius = 0;
    double inner = 0;
    double opacity = 0;

    // Only lengths are scaled; opacity is a fraction and is copied unchanged to each level.
    ScaledDab(const BrushRec& dab, double mag)
        : h(dab.position.h * mag), v(dab.position.v * mag), radius(dab.radius * mag), inner(dab.innerRadius * mag),
          opacity(dab.opacity)
    {
    }
};

// size is a diameter and the radius is rounded to a whole number: size 25 gives 12.5 and then 13.
// Feather is the percentage of the radius that fades, so 40 leaves an inner radius of 7.8, and 0
// makes both radii equal.
void LumakRoundBrush::BrushRec::SetBrush(VPointf at, int size, int feather, int opacityPercent)
{
    position = at;
    radius = float(int(double(float(size) * 0.5f) + 0.5));
    innerRadius = radius * float(100 - feather) / 100.0f;
    opacity = float(opacityPercent) / 100.0f;
}

int LumakRoundBrush::StartBrushStroke(LumakTexLayer* layer, LumakImageMipMap* mipMap,
                                      std::list<LumakTexTile>* residentTiles, int mode)
{
    // Has to run before the assignments, since it clears these same members along with the tiles
    // of an earlier stroke. The pointers are borrowed and must stay valid until the stroke ends.
    EndBrushStroke();
    m_layer = layer;
    m_mipMap = mipMap;
    m_residentTiles = residentTiles;
    m_mode = mode;
    return 0;
}

int LumakRoundBrush::SetBrush(VPointf position, int size, int feather, int opacity)
{
    m_previous = m_current;
    m_current.SetBrush(position, size, feather, opacity);
    // The first position of a stroke has no predecessor. Making both ends equal gives a segment of
    // length 0, which PaintSegment skips, so no line is drawn from where the last stroke ended.
    if (!m_started)
        m_previous = m_current;
    m_started = true;
    return 0;
}

int LumakRoundBrush::EndBrushStroke()
{
    ResetBrush();
    return 0;
}

void LumakRoundBrush::ResetBrush()
{
    // Dropping the snapshots makes the next stroke start from the mask as this one left it.
    m_tiles.clear();
    m_started = false;
    m_mode = 0;
    m_layer = nullptr;
    m_mipMap = nullptr;
    m_residentTiles = nullptr;
}

// The box around both dabs, in level 0 coordinates. It also holds the segment between them, whose
// radius runs from one dab's to the other's.
LumakScene LumakRoundBrush::CalcBrushScene() const
{
    const float left = std::min(m_previous.position.h - m_previous.radius, m_current.position.h - m_current.radius);
    const float top = std::min(m_previous.position.v - m_previous.radius, m_current.position.v - m_current.radius);
    const float right = std::max(m_previous.position.h + m_previous.radius, m_current.position.h + m_current.radius);
    const float bottom = std::max(m_previous.position.v + m_previous.radius, m_current.position.v + m_current.radius);
    return LumakScene(left, top, right - left, bottom - top);
}

LumakRoundBrush::BrushTile* LumakRoundBrush::FindOrAddTile(int row, int col, int level, LumakImageTile& image,
                                                           int& error)
{
    // A tile already touched in this stroke is returned with its coverage and first snapshot
    // intact; a fresh snapshot would take in paint from this stroke.
    for (BrushTile& tile : m_tiles)
        if (tile.row == row && tile.col == col && tile.level == level)
            return &tile;
    BrushTile tile;
    tile.row = row;
    tile.col = col;
    tile.level = level;
    tile.coverage.reset(new (std::nothrow) uint8_t[kTileBytes]);
    tile.snapshot.reset(new (std::nothrow) uint8_t[kTileBytes]);
    if (!tile.coverage || !tile.snapshot) {
        // A null result always comes with error set, which DrawBrushStroke returns to its caller.
        error = kLumakErrUnavailable;
        LUMAK_LOG_ERROR(error);
        return nullptr;
    }
    std::memset(tile.coverage.get(), 0, kTileBytes);
    std::memset(tile.snapshot.get(), 0, kTileBytes);
    // Tiles at the right and bottom edges may reach past the image; the part outside keeps the
    // zeros set above.
    const int rowEnd = std::min((row + 1) * kTile, image.rowCount());
    const int colEnd = std::min((col + 1) * kTile, image.pixelWidth());
    const int stride = std::max(image.stride, 1);
    for (int y = row * kTile; y < rowEnd; ++y) {
        const uint8_t* source = image.bits(y);
        uint8_t* snapshot = tile.snapshot.get() + (y - row * kTile) * kTile;
        for (int x = col * kTile; x < colEnd; ++x)
            snapshot[x - col * kTile] = source[x * stride];
    }
    m_tiles.push_front(std::move(tile));
    return &m_tiles.front();
}

void LumakRoundBrush::PaintDab(BrushTile& tile, const ScaledDab& dab, const VRect& pixels) const
{
    const int full = int(255.0 * dab.opacity + 0.5);
    // Squared distances settle most cases, so the square root is needed only for pixels in the
    // feathered ring.
    const double r2 = dab.radius * dab.radius;
    const double inner2 = dab.inner * dab.inner;
    const double feather = dab.radius - dab.inner;
    const int top = std::max(pixels.top, int(std::floor(dab.v - dab.radius)));
    const int bottom = std::min(pixels.bottom, int(std::ceil(dab.v + dab.radius)) + 1);
    const int left = std::max(pixels.left, int(std::floor(dab.h - dab.radius)));
    const int right = std::min(pixels.right, int(std::ceil(dab.h + dab.radius)) + 1);
    for (int y = top; y < bottom; ++y) {
        const double dy2 = (y - dab.v) * (y - dab.v);
        if (!(dy2 < r2))
            continue;
        // Shifted back by the tile's first column so that the image column x can be used as the
        // index directly.
        uint8_t* coverage = tile.coverage.get() + (y - tile.row * kTile) * kTile - tile.col * kTile;
        for (int x = left; x < right; ++x) {
            // This dab cannot give more than full, so such a pixel is already final for it.
            if (coverage[x] >= full)
                continue;
            const double d2 = (x - dab.h) * (x - dab.h) + dy2;
            // With radius 10, inner radius 6 and opacity 1, a pixel at distance 8 gets 2 / 4 * 255
            // = 127.5, stored as 128. With no feather both radii are equal, so the second branch
            // is not reached and nothing is divided by zero.
            if (d2 < inner2)
                coverage[x] = uint8_t(full);
            else if (d2 < r2)
                Raise(coverage[x], (dab.radius - std::sqrt(d2)) / feather * 255.0 * dab.opacity);
        }
    }
}

// Fills the band between two dabs, so that fast movement leaves no gaps. Radius and opacity change
// linearly along the way, while the share of the radius that is solid is taken from the starting
// dab.
void LumakRoundBrush::PaintSegment(BrushTile& tile, const ScaledDab& from, const ScaledDab& to,
                                   const VRect& pixels) const
{
    const double dx = to.h - from.h;
    const double dy = to.v - from.v;
    const double len2 = dx * dx + dy * dy;
    const double len = std::sqrt(len2);
    // Ends half a pixel apart or less need no band, and the test also keeps the divisions by len
    // and len2 away from zero.
    if (!(len > 0.5))
        return;
    const double radiusChange = to.radius - from.radius;
    const double opacityChange = to.opacity - from.opacity;
    const double ratio = from.radius > 0.0 ? from.inner / from.radius : 0.0;
    const double reach = std::max(from.radius, to.radius);
    const int top = std::max(pixels.top, int(std::floor(std::min(from.v, to.v) - reach)));
    const int bottom = std::min(pixels.bottom, int(std::ceil(std::max(from.v, to.v) + reach)) + 1);
    const int left = std::max(pixels.left, int(std::floor(std::min(from.h, to.h) - reach)));
    const int right = std::min(pixels.right, int(std::ceil(std::max(from.h, to.h) + reach)) + 1);
    for (int y = top; y < bottom; ++y) {
        uint8_t* coverage = tile.coverage.get() + (y - tile.row * kTile) * kTile - tile.col * kTile;
        for (int x = left; x < right; ++x) {
            // t is the pixel's position along the segment, 0 at from and 1 at to. Pixels beyond
            // the ends are left to the round dabs.
            const double t = ((x - from.h) * dx + (y - from.v) * dy) / len2;
            if (!(t > 0.0 && t < 1.0))
                continue;
            const double radius = from.radius + radiusChange * t;
            if (!(radius > 0.0))
                continue;
            // The distance from the center line as a fraction of the local radius. From (0,0) to
            // (10,0) with radius 4, ratio 0.5 and full opacity, pixel (5,3) has u = 0.75 and gets
            // 255 * 0.25 / 0.5 = 127.5, stored as 128. A ratio of 1 sends u below 1 to the first
            // branch, so 1 - ratio is never a zero divisor.
            const double u = std::fabs((y - from.v) * dx - (x - from.h) * dy) / len / radius;
            const double value = (from.opacity + opacityChange * t) * 255.0;
            if (u < ratio)
                Raise(coverage[x], value);
            else if (u < 1.0)
                Raise(coverage[x], value * (1.0 - u) / (1.0 - ratio));
        }
    }
}

// Combines with the snapshot and not with the current mask, so repainting a tile many times in a
// stroke does not apply the effect again. Only the first byte of each pixel is written.
void LumakRoundBrush::WriteMask(const BrushTile& tile, LumakImageTile& image, const VRect& pixels) const
{
    const int stride = std::max(image.stride, 1);
    for (int y = pixels.top; y < pixels.bottom; ++y) {
        const int offset = (y - tile.row * kTile) * kTile - tile.col * kTile;
        const uint8_t* coverage = tile.coverage.get() + offset;
        const uint8_t* snapshot = tile.snapshot.get() + offset;
        uint8_t* mask = image.bits(y);
        for (int x = pixels.left; x < pixels.right; ++x)
            mask[x * stride] = Combine(m_mode, coverage[x], snapshot[x]);
    }
}

int LumakRoundBrush::UploadTile(LumakImageTile& image, int row, int col, int level)
{
    if (!m_residentTiles)
        return 0;
    const LumakTexTile* resident = LumakTexLayer::GetResidentTile(*m_residentTiles, row, col, level);
    // A tile without a texture has nothing to refresh on the GPU, so this is not an error.
    if (!resident || resident->texture == 0)
        return 0;
    const int error = m_layer->WriteToVRAM(&image, row, col, resident->texture);
    if (error != 0)
        LUMAK_LOG_ERROR(error);
    return error;
}

int LumakRoundBrush::DrawBrushStroke(int level)
{
    if (!m_layer || !m_mipMap || !m_started)
        return 0;
    LumakImageTile* top = m_mipMap->GetImageAtLevel(0);
    LumakScene clip;
    // Clipping is done once in level 0 coordinates; a brush wholly outside the image ends here.
    if (!top || !LumakScene::intersect(CalcBrushScene(), top->scene, clip))
        return 0;
    const LumakGLContextUse use(m_layer->GetGLContext());
    if (use.Failed())
        return kLumakErrFailed;
    const float mag = LumakUtils::levelToMag(level);
    // The magnification turns the level 0 clip into tile numbers at this level. The bottom and
    // right of the result are inclusive, as the loops below show.
    const VRect range = LumakTexLayer::SceneToTexTileRect(LumakScene(clip.x, clip.y, clip.width, clip.height, mag, mag));
    LumakImageTile* image = m_mipMap->GetImageAtLevel(level);
    if (!image)
        return 0;
    const ScaledDab current(m_current, mag);
    const ScaledDab previous(m_previous, mag);
    // For any other mode the coverage is still gathered and the tile uploaded and invalidated, but
    // the mask bytes stay as they are.
    const bool paintsMask = m_mode >= kTowardSharp && m_mode <= kTowardNeutral;
    for (int row = range.top; row <= range.bottom; ++row) {
        for (int col = range.left; col <= range.right; ++col) {
            const VRect pixels{row * kTile, col * kTile, std::min((row + 1) * kTile, image->rowCount()),
                               std::min((col + 1) * kTile, image->pixelWidth())};
            // The smaller image at this level may end before a tile in the range begins, which
            // leaves an empty rectangle.
            if (pixels.top >= pixels.bottom || pixels.left >= pixels.right)
                continue;
            int error = 0;
            BrushTile* tile = FindOrAddTile(row, col, level, *image, error);
            if (!tile)
                return error;
            PaintDab(*tile, current, pixels);
            PaintSegment(*tile, previous, current, pixels);
            if (paintsMask) {
                std::unique_lock lock(KVShapeBlurThread::sMutex);
                WriteMask(*tile, *image, pixels);
            }
            // After the lock: the upload and the invalidation may wait for workers that wait for it.
            if (const int uploaded = UploadTile(*image, row, col, level))
                return uploaded;
            m_layer->Invalidate(row, col, level);
        }
    }
    // The lens blur of the segments around reads the painted bytes within its reach.
    const int reach = int(std::ceil(m_blurReach * mag));
    if (reach <= 0)
        return 0;
    const int lastRow = (image->rowCount() - 1) / kTile;
    const int lastCol = (image->pixelWidth() - 1) / kTile;
    // The reach is rounded up in pixels of this level and then divided by mag to return to level 0
    // units: a blur reach of 5 at mag 0.5 gives 3 pixels, so the clip grows by 6 on each side.
    const VRect around = LumakTexLayer::SceneToTexTileRect(
        LumakScene(clip.x - float(reach) / mag, clip.y - float(reach) / mag, clip.width + 2.0f * float(reach) / mag,
                   clip.height + 2.0f * float(reach) / mag, mag, mag));
    // These tiles hold no new paint, so they are only invalidated. Those inside range were already
    // handled in the loop above.
    for (int row = around.top; row <= std::min(around.bottom, lastRow); ++row)
        for (int col = around.left; col <= std::min(around.right, lastCol); ++col)
            if (row < range.top || row > range.bottom || col < range.left || col > range.right)
                m_layer->Invalidate(row, col, level);
    return 0;
}

int LumakRoundBrush::DrawBrush(float scale, VPointf position, int size, int feather)
{
    const float radius = float(size) * 0.5f;
    const float inner = radius * float(100 - feather) / 100.0f;
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // The scale is applied outside the translation, so the position is scaled too: 10 at scale 2
    // ends up at 20.
    glScalef(scale, scale, 1.0f);
    glTranslatef(position.h, position.v, 0.0f);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const struct {
        float width;
        float colour[4];
    } passes[] = {{3.0f, {0.0f, 0.0f, 0.0f, 0.4f}}, {1.0f, {1.0f, 1.0f, 1.0f, 1.0f}}};
    // The wide translucent black pass goes first and the thin white one on top, which keeps the
    // outline visible on light and dark images alike.
    for (const auto& pass : passes) {
        glLineWidth(pass.width);
        glColor4fv(pass.colour);
        LumakGLDrawUtils::glFrameCircle(radius, 0.0f, 0.0f);
        LumakGLDrawUtils::glFrameCircle(inner, 0.0f, 0.0f);
    }
    glDisable(GL_LINE_SMOOTH);
    // glPopMatrix works on the current matrix mode, so the projection stack is selected again
    // before the pop that matches the push above.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const int error = LUMAK_CHECK_GL_ERROR();
    if (error != 0)
        LUMAK_LOG_ERROR(error);
    return error;
}
