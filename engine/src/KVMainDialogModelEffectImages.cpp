/*
 * Creates the model's effect images on first request and keeps them in members for later calls.
 * The box and radial images start as copies of the host image, and separate Apply calls blur them,
 * so the matching Get call has to come first. Grain is the bundled texture tiled over the scene,
 * with the host's transparency laid on top. Brush masks start out neutral and can be swapped for a
 * private copy. Returned pointers still belong to the model, and errors come back as nonzero
 * codes.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "engine/KVGrainNoiseTexture.h"
#include "engine/KVMainDialogModel.h"
#include "engine/LumakImageUtils.h"
#include "shared/LumakErrors.h"
#include "shared/LumakImageTile.h"
#include "shared/LumakMemoryAllocator.h"
#include "shared/LumakMemoryBlock.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"

namespace {

constexpr int kRGBMode = 3;
constexpr int kGrayscaleMode = 1;
constexpr int kColourPlanes = 3;
constexpr uint8_t kNeutralMask = 127;

constexpr int kBoxBlurPerMille2 = 35;    // box radius: max(width, height) × 35 / 2000
constexpr int kRadialBoxPerMille2 = 10;  // box radius after the zoom blur: × 10 / 2000
constexpr double kZoomAmount = 0.05;
constexpr int kZoomSamples = 4;
constexpr double kZoomCentre = 0.5;

// trunc(max(width, height) × factor / 2000 + 0.5)
int BlurRadius(const LumakPSImageCache& image, int factor)
{
    // With a longest side of 1000, factor 35 gives 17.5 + 0.5 = 18 and factor 10 gives 5. At
    // factor 35, a longest side under 29 pixels gives radius 0.
    const double longest = std::max(image.width, image.height);
    return static_cast<int>(longest * factor / 2000.0 + 0.5);
}

void* AllocZoomBand(unsigned long size)
{
    // Paired with ReleaseZoomBand: RadialBlur gets both as callbacks, so its bands go back to the
    // allocator they came from.
    return LumakMemoryAllocator::Alloc(size, kLumakMemorySystemElseMap);
}

void ReleaseZoomBand(void* band)
{
    LumakMemoryAllocator::Free(band);
}

int LogFailure(int code)
{
    // Passes the code through, so a caller can log and return in one statement; 0 is not logged.
    if (code != 0)
        LUMAK_LOG_ERROR(code);
    return code;
}

// A new cache that is a copy of `source`; null (1002 logged) when it cannot be made.
LumakPSImageCache* CopyOf(const LumakPSImageCache& source, int id)
{
    // The owner frees the half-made cache if Create fails, and a failed allocation shows up as
    // null instead of an exception.
    std::unique_ptr<LumakPSImageCache> copy(new (std::nothrow) LumakPSImageCache(id, false));
    if (!copy || copy->Create(&source, nullptr, 100) != 0) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return nullptr;
    }
    return copy.release();
}

} // namespace

int KVMainDialogModel::MakeHostImageCopy(LumakPSImageCache*& image, LumakPSImageCache*& out)
{
    // `image` refers to the model's member, so the copy made here is found again by the next call,
    // including any blur applied since. After a failure the member stays null and the next call
    // tries again.
    if (!image) {
        LumakPSImageCache* host = nullptr;
        // A call that succeeds but delivers no image is reported as kLumakErrUnavailable.
        if (const int error = GetOriginalImage(host); error != 0 || !host)
            return LogFailure(error != 0 ? error : kLumakErrUnavailable);
        image = CopyOf(*host, 0);
        // Not logged here because CopyOf already did.
        if (!image)
            return kLumakErrOutOfMemory;
    }
    out = image;
    return 0;
}

int KVMainDialogModel::GetBoxBlurredImage(LumakPSImageCache*& out)
{
    // Until ApplyBoxBlur has run, this is an unblurred copy.
    return MakeHostImageCopy(boxBlurredImage_, out);
}

int KVMainDialogModel::GetRadialBlurredImage(LumakPSImageCache*& out)
{
    return MakeHostImageCopy(radialBlurredImage_, out);
}

int KVMainDialogModel::ApplyBoxBlur()
{
    if (!boxBlurredImage_)
        return LogFailure(kLumakErrOutOfMemory);
    // Blurs the cached image itself, so a second call blurs the already blurred pixels further.
    return LogFailure(
        LumakImageUtils::BoxBlur(BlurRadius(*boxBlurredImage_, kBoxBlurPerMille2), boxBlurredImage_));
}

int KVMainDialogModel::ApplyRadialBlur()
{
    if (!radialBlurredImage_)
        return LogFailure(kLumakErrOutOfMemory);
    // The zoom comes first, centred on the image, and the small box blur then softens its result.
    // If the zoom fails, the box blur is skipped.
    const int error = LumakImageUtils::RadialBlur(kZoomAmount, kZoomSamples, kZoomCentre, kZoomCentre,
                                                  radialBlurredImage_, AllocZoomBand, ReleaseZoomBand);
    if (error != 0)
        return LogFailure(error);
    return LogFailure(LumakImageUtils::BoxBlur(BlurRadius(*radialBlurredImage_, kRadialBoxPerMille2),
                                               radialBlurredImage_));
}

int KVMainDialogModel::GetGrainNoiseImage(LumakImageTile& tile)
{
    // Size and alpha flag are set before alloc, and the file is loaded into the allocated tile
    // last.
    tile.scene = LumakScene(0, 0, KVGrainNoiseTexture::kSize, KVGrainNoiseTexture::kSize);
    tile.hasAlpha = true;
    if (const int error = tile.alloc(1, KVGrainNoiseTexture::kPlanes); error != 0)
        return LogFailure(error);
    const std::string path = KVGrainNoiseTexture::FindInFilterBundle();
    if (path.empty())
        return LogFailure(kLumakErrPrerequisite);
    return LogFailure(tile.loadFromFile(path));
}

int KVMainDialogModel::GetGrainNoiseImage(LumakPSImageCache*& out)
{
    if (!grainNoiseImage_) {
        LumakImageTile texture;
        if (const int error = GetGrainNoiseImage(texture); error != 0)
            return error;
        // Only a complete image is kept: a failure leaves the model without one.
        std::unique_ptr<LumakPSImageCache> grain(new (std::nothrow) LumakPSImageCache(0, false));
        // Three colour planes plus the texture's remaining planes as extra channels give the grain
        // the texture's pixel layout, which the tiling below depends on.
        if (!grain || grain->Create(kRGBMode, scene.pixelWidth(), scene.pixelHeight(), 1, kColourPlanes,
                                    texture.planes - kColourPlanes, 0, 0) != 0)
            return LogFailure(kLumakErrOutOfMemory);
        // The step from one pixel to the next, used for both images; the copy is right only while
        // their pixels are equally wide.
        const size_t stride = static_cast<size_t>(texture.stride);
        for (int y = 0; y < grain->height; ++y) {
            // Wraps round at the texture's edge: row kSize + 5 reads texture row 5, and columns
            // repeat likewise.
            const uint8_t* source = texture.bits(y % KVGrainNoiseTexture::kSize);
            uint8_t* row = grain->GetData(y);
            for (int x = 0; x < grain->width; ++x)
                std::memcpy(row + x * stride, source + (x % KVGrainNoiseTexture::kSize) * stride, stride);
        }
        // Runs after the tiling, which would otherwise overwrite the transparency with the
        // texture's own alpha.
        CopyHostTransparency(*grain);
        grainNoiseImage_ = grain.release();
    }
    out = grainNoiseImage_;
    return 0;
}

void KVMainDialogModel::CopyHostTransparency(LumakPSImageCache& grain)
{
    LumakPSImageCache* host = nullptr;
    // Without a host image or an extra channel on either side, the grain keeps the alpha it got
    // from the texture. This is not treated as an error.
    if (grain.extraChannels == 0 || GetOriginalImage(host) != 0 || !host || host->extraChannels == 0)
        return;
    const bool sameDepth = host->bytesPerChannel == grain.bytesPerChannel;
    // Equal depths are copied as they are and 16-bit is reduced to 8-bit; other combinations leave
    // the grain unchanged.
    if (!sameDepth && !(host->bytesPerChannel == 2 && grain.bytesPerChannel == 1))
        return;
    // Byte offset of the first extra channel, which follows the colour planes within a pixel: 3
    // planes of 2 bytes put it at 6.
    const size_t hostAlpha = static_cast<size_t>(host->planes) * host->bytesPerChannel;
    const size_t grainAlpha = static_cast<size_t>(grain.planes) * grain.bytesPerChannel;
    // Limits the copy to the area both images cover; grain beyond it keeps its alpha.
    const int rows = std::min(host->height, grain.height);
    const int columns = std::min(host->width, grain.width);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* source = host->GetData(y);
        uint8_t* row = grain.GetData(y);
        for (int x = 0; x < columns; ++x) {
            const uint8_t* from = source + x * host->pixelStride + hostAlpha;
            uint8_t* to = row + x * grain.pixelStride + grainAlpha;
            if (sameDepth) {
                std::memcpy(to, from, grain.bytesPerChannel);
            } else {
                // Copied bytewise because the address need not be aligned for 16 bits. The scaling
                // expects the host's range of 0 to 32768: 32768 becomes 255 and 16384 becomes 127.
                // Larger values would wrap in the final cast.
                uint16_t value;
                std::memcpy(&value, from, sizeof value);
                *to = static_cast<uint8_t>((uint32_t(value) * 65535u) >> 23);
            }
        }
    }
}

int KVMainDialogModel::MakeBrushMask(LumakPSImageCache*& mask, LumakPSImageCache*& out)
{
    // An existing mask is returned as it is, without comparing its size with the scene.
    if (!mask) {
        std::unique_ptr<LumakPSImageCache> made(new (std::nothrow) LumakPSImageCache(-1, false));
        if (!made)
            return LogFailure(kLumakErrOutOfMemory);
        if (const int error = made->Create(kGrayscaleMode, scene.pixelWidth(), scene.pixelHeight(), 1, 1, 0,
                                           0, 0);
            error != 0)
            return error;
        // Fills whole rows, any padding included, before the mask is stored, so the member never
        // holds an unfilled one.
        for (int y = 0; y < made->height; ++y)
            std::memset(made->GetData(y), kNeutralMask, made->rowBytes);
        mask = made.release();
    }
    out = mask;
    return 0;
}

int KVMainDialogModel::CopyBrushMask(LumakPSImageCache*& mask, LumakPSImageCache*& out)
{
    // With nothing to copy, a fresh neutral mask serves, and it is already unshared.
    if (!mask)
        return MakeBrushMask(mask, out);
    // The copy is made before the old mask is released, so a failure leaves the current mask in
    // place.
    LumakPSImageCache* copy = CopyOf(*mask, -1);
    if (!copy)
        return kLumakErrOutOfMemory;
    // Gives up only this model's reference; a model that shares the old mask keeps its pixels,
    // while later changes here go to the copy.
    LumakPSImageCache::Release(mask);
    mask = copy;
    out = mask;
    return 0;
}

int KVMainDialogModel::GetMaskBrushCache(LumakPSImageCache*& out)
{
    return MakeBrushMask(maskBrushCache_, out);
}

int KVMainDialogModel::GetAutoBrushCache(LumakPSImageCache*& out)
{
    return MakeBrushMask(autoBrushCache_, out);
}

int KVMainDialogModel::NewMaskBrushCache(LumakPSImageCache*& out)
{
    // Replaces the member on each call, so a pointer from an earlier GetMaskBrushCache should be
    // fetched again afterwards.
    return CopyBrushMask(maskBrushCache_, out);
}

int KVMainDialogModel::NewAutoBrushCache(LumakPSImageCache*& out)
{
    return CopyBrushMask(autoBrushCache_, out);
}
