// Moving one tile of an image into a texture and back.

#include "engine/LumakTexLayer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "engine/LumakGLErrors.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

constexpr int kTile = LumakTexLayer::kTileSize;

// Uploads and read-backs both take their format from here, so a single plane sits in the texture's
// alpha in both directions. The default means four planes, since IsTransferable has already
// refused other counts.
GLenum PixelFormat(int planes) {
    switch (planes) {
    case 1: return GL_ALPHA;
    case 3: return GL_RGB;
    default: return GL_RGBA;
    }
}

GLenum PixelType(int bytesPerChannel) {
    return bytesPerChannel == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE;
}

// 16-bit samples span the host's 0..32768; the textures hold the full range.
bool IsTransferable(const LumakImageTile& image) {
    // The stride test demands packed pixels, for example 4 planes × 2 bytes = 8, because the GL
    // format and type cannot describe padding between pixels.
    return (image.planes == 1 || image.planes == 3 || image.planes == 4) &&
           (image.bytesPerChannel == 1 || image.bytesPerChannel == 2) &&
           image.stride == image.planes * image.bytesPerChannel;
}

void SetPixelTransferScale(float colour, float alpha) {
    glPixelTransferf(GL_RED_SCALE, colour);
    glPixelTransferf(GL_GREEN_SCALE, colour);
    glPixelTransferf(GL_BLUE_SCALE, colour);
    glPixelTransferf(GL_ALPHA_SCALE, alpha);
}

// Where the tile's rows start and how long the image's rows are, when they can be handed to GL
// as they lie: whole rows that follow each other at the image's rowBytes.
const uint8_t* ContiguousTileRows(LumakImageTile& image, int row, int col, int height) {
    const int firstRow = row * kTile;
    uint8_t* first = image.bits(firstRow);
    uint8_t* last = image.bits(firstRow + height - 1);
    // GL takes the row length in pixels, so rows with padding at their end would shift sideways
    // more with every row. Such images go through the scratch instead.
    if (!first || !last || image.rowBytes != image.stride * image.pixelWidth()) return nullptr;
    if (last != first + int64_t(height - 1) * image.rowBytes) return nullptr;
    return first + int64_t(col) * kTile * image.stride;
}

}  // namespace

// Gives the number of pixels of tile `index` that lie inside `extent`. For an extent of kTile +
// 10, index 0 gives kTile, index 1 gives 10 and index 2 gives 10 - kTile; callers refuse a result
// of zero or less.
int LumakTexLayer::ValidTileExtent(int index, int extent) {
    return kTile - std::max(0, kTile * (index + 1) - extent);
}

int LumakTexLayer::WriteToVRAM(LumakImageTile* image, int row, int col, unsigned texture) {
    if (!image || !IsTransferable(*image) || row < 0 || col < 0) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    const int width = ValidTileExtent(col, image->pixelWidth());
    const int height = ValidTileExtent(row, image->rowCount());
    if (width <= 0 || height <= 0) { // a tile beyond the image holds no pixel to upload
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    const bool wholeTile = width == kTile && height == kTile;
    const uint8_t* source = wholeTile ? ContiguousTileRows(*image, row, col, height) : nullptr;
    int rowLength = image->pixelWidth();
    if (!source) { // edge tiles, and rows that do not follow each other, go through the scratch
        uint8_t* scratch = m_scratchTile.bits(0);
        if (!scratch || !CopyTileToScratch(*image, row, col, width, height, scratch)) {
            LUMAK_LOG_ERROR(kLumakErrUnavailable);
            return kLumakErrUnavailable;
        }
        source = scratch;
        // Zero makes GL take rows as long as the upload is wide, kTile pixels, which is how the
        // scratch is laid out.
        rowLength = 0;
    }

    const bool wide = image->bytesPerChannel == 2;
    // GL reads a 16-bit sample as value / 65535, so 32768 would arrive as about 0.5. Doubling
    // brings it to just over 1.0, which GL clamps to 1. Alpha is doubled only when the image has
    // an alpha channel.
    SetPixelTransferScale(wide ? 2.0f : 1.0f, wide && image->hasAlpha ? 2.0f : 1.0f);
    // From here on a failure skips the remaining steps but does not return, so that the context
    // state is still put back at the end.
    int error = LUMAK_CHECK_GL_ERROR();
    if (error == 0) {
        glBindTexture(GL_TEXTURE_2D, texture);
        // Rows may end on any byte: with GL's default alignment of 4, a row of 5 RGB pixels, 15
        // bytes, would be read as 16.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        error = LUMAK_CHECK_GL_ERROR();
    }
    if (error == 0) {
        // Sized, so that every implementation keeps 8 bits per channel whatever the source depth.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTile, kTile, 0, PixelFormat(image->planes),
                     PixelType(image->bytesPerChannel), source);
        error = LUMAK_CHECK_GL_ERROR();
    }
    if (error == 0) {
        // The default minifying filter expects mipmaps, and with level 0 alone the texture would
        // be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        error = LUMAK_CHECK_GL_ERROR();
    }
    // The scale applies to every later transfer of the context: always put it back.
    SetPixelTransferScale(1.0f, 1.0f);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const int resetError = LUMAK_CHECK_GL_ERROR();
    // The first failure wins; an error from the reset is reported only when the upload itself
    // succeeded.
    return error != 0 ? error : resetError;
}

int LumakTexLayer::ReadFromVRAM(LumakImageTile* image, int row, int col, unsigned texture) {
    if (!image || !IsTransferable(*image) || row < 0 || col < 0) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    const int width = ValidTileExtent(col, image->pixelWidth());
    const int height = ValidTileExtent(row, image->rowCount());
    // GL returns the whole texture, so it lands in the scratch first; read straight into the image
    // it would overwrite pixels outside the tile.
    uint8_t* scratch = m_scratchTile.bits(0);
    if (width <= 0 || height <= 0 || !scratch) {
        const int code = scratch ? kLumakErrBadParameter : kLumakErrUnavailable;
        LUMAK_LOG_ERROR(code);
        return code;
    }
    // Reading a texture back ignores the pixel-transfer scale: 16-bit samples are halved below.
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    int error = LUMAK_CHECK_GL_ERROR();
    if (error != 0) return error;
    // Level 0 must be kTile square, as WriteToVRAM makes it, because the copy below steps through
    // the scratch in rows of kTile pixels.
    glGetTexImage(GL_TEXTURE_2D, 0, PixelFormat(image->planes), PixelType(image->bytesPerChannel),
                  scratch);
    error = LUMAK_CHECK_GL_ERROR();
    if (error != 0) return error;
    if (!CopyScratchToTile(scratch, *image, row, col, width, height)) {
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        return kLumakErrUnavailable;
    }
    return 0;
}

bool LumakTexLayer::CopyTileToScratch(LumakImageTile& image, int row, int col, int width,
                                      int height, uint8_t* scratch) {
    // Scratch rows lie kTile pixels apart even when an edge tile fills only `width` of them, since
    // the upload always reads full rows.
    const int64_t tileRowBytes = int64_t(kTile) * image.stride;
    const size_t length = size_t(width) * image.stride;
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = image.bits(row * kTile + y);
        if (!source) return false;
        std::memcpy(scratch + y * tileRowBytes, source + int64_t(col) * kTile * image.stride,
                    length);
    }
    return true;
}

bool LumakTexLayer::CopyScratchToTile(const uint8_t* scratch, LumakImageTile& image, int row,
                                      int col, int width, int height) {
    const int64_t tileRowBytes = int64_t(kTile) * image.stride;
    const bool wide = image.bytesPerChannel == 2;
    for (int y = 0; y < height; ++y) {
        uint8_t* target = image.bits(row * kTile + y);
        // Rows copied before a missing one stay changed in the image, so a failed read-back can
        // leave the tile partly written.
        if (!target) return false;
        target += int64_t(col) * kTile * image.stride;
        const uint8_t* source = scratch + y * tileRowBytes;
        if (!wide) {
            std::memcpy(target, source, size_t(width) * image.stride);
            continue;
        }
        // The texture's full range back to 0..32768; alpha only where the upload doubled it.
        const auto* in = reinterpret_cast<const uint16_t*>(source);
        auto* out = reinterpret_cast<uint16_t*>(target);
        const bool alphaDoubled = image.hasAlpha;
        for (int x = 0; x < width; ++x) {
            for (int p = 0; p < image.planes; ++p) {
                // Alpha is the only plane of a one-plane image or the last of four; three-plane
                // images have none, so all their samples are halved.
                const bool alpha = image.planes == 1 || (image.planes == 4 && p == 3);
                const uint16_t value = in[x * image.planes + p];
                // Adding 1 before halving makes the ends meet: 65535 becomes 65536 / 2 = 32768,
                // and 0 stays 0. The sum is wider than 16 bits, so it does not wrap.
                out[x * image.planes + p] =
                    alpha && !alphaDoubled ? value : uint16_t((value + 1u) / 2u);
            }
        }
    }
    return true;
}
