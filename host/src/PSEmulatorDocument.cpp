// The document of the emulated host: loading it from the image file (or from memory for a test
// host), the state advance that moves pixels between the plug-in's buffers and the document, and
// the save.

#include <algorithm>
#include <cstring>
#include <new>

#include "host/HostErrors.h"
#include "host/HostGeometry.h"
#include "host/ImageFile.h"
#include "host/PSEmulator.h"
#include "platform/Handle.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"

namespace {

// What the load reports for out of memory.
constexpr int16_t kLoadOutOfMemory = 130;

// Narrows any failure to the few codes a load reports: image mode and file not found pass through,
// memFullErr becomes kLoadOutOfMemory, and the rest collapse into kHostErrImageLoad. The log
// receives the narrowed code, not the original.
int16_t LoadFailure(int16_t code)
{
    const int16_t reported = code == kHostErrImageMode || code == kHostErrFileNotFound ? code
                             : code == memFullErr                                      ? kLoadOutOfMemory
                                                                                       : kHostErrImageLoad;
    LUMAK_LOG_ERROR(reported);
    return reported;
}

// Turns exceptions into return codes, so the load steps can throw from any depth. Only int16_t and
// std::bad_alloc are caught; a handler for int16_t matches no other integer type.
template <class Load>
int16_t GuardLoad(Load load)
{
    try {
        load();
        return 0;
    } catch (int16_t code) {
        return LoadFailure(code);
    } catch (const std::bad_alloc&) {
        return LoadFailure(memFullErr);
    }
}

// Zero means the mode can't be loaded. The 32-bit modes count only for pixels handed over in
// memory, so the same mode is refused when it comes from a file.
int32_t BytesPerSampleOfMode(int16_t mode, bool inMemory)
{
    switch (mode) {
    case plugInModeGrayScale:
    case plugInModeRGBColor:
    case plugInModeCMYKColor:
        return 1;
    case plugInModeGray16:
    case plugInModeRGB48:
    case plugInModeCMYK64:
        return 2;
    case plugInModeGray32:
    case plugInModeRGB96:
        return inMemory ? 4 : 0;
    default:
        return 0;
    }
}

} // namespace

void PSEmulator::SettleBytesPerSample(bool inMemory)
{
    const int32_t size = BytesPerSampleOfMode(imageInfo.mode, inMemory);
    if (size == 0)
        throw kHostErrImageMode;
    // Every copy below trusts this geometry, so it must describe unpadded interleaved pixels.
    const int64_t width = imageInfo.bounds.right - imageInfo.bounds.left;
    // For example, 16-bit RGB at 100 pixels wide needs 3 planes, 6 bytes per pixel and exactly 600
    // bytes per row; a row padded to 608 is refused.
    if (imageInfo.planes < 1 || imageInfo.bytesPerPixel != int64_t{imageInfo.planes} * size ||
        imageInfo.rowBytes != width * imageInfo.bytesPerPixel || width <= 0 ||
        imageInfo.bounds.bottom <= imageInfo.bounds.top)
        throw kHostErrImageLoad;
    bytesPerSample = size;
}

int16_t PSEmulator::LoadFile(const plat::FileRef& reference, uint32_t type, uint32_t creator)
{
    fileReference = reference;
    fileType = type;
    fileCreator = creator;
    return GuardLoad([&] {
        // Destroys the previous ImageFile before the new one is constructed; assignment alone
        // would build the new one while the old still existed.
        imageFile.reset();
        imageFile = std::make_unique<ImageFile>(reference, type);
        if (imageFile->file.FileExist() != 0)
            throw kHostErrFileNotFound;
        ThrowOSErr(imageFile->GetImageInfo(&imageInfo));
        SettleBytesPerSample(false);
        // The type passed in only serves to open the file; from here the type held by the file
        // object replaces it.
        fileType = imageFile->file.fileType;
        plat::DisposeHandle(iccProfile);
        iccProfile = imageFile->GetICCProfile();
        ThrowOSErr(LoadDocument([this](uint8_t* pixels) { return imageFile->ReadImage(pixels, 0); }));
    });
}

// Loads a document that has no file behind it, and only where the test host allows this. The
// pixels are copied, so the caller keeps ownership of its memory.
int16_t PSEmulator::LoadPixels(const ImageInfo& info, const void* pixels, int64_t size)
{
    if (!testHost_.inMemoryDocuments)
        return kHostErrNoImage;
    return GuardLoad([&] {
        imageFile.reset();
        // An invalid reference is what makes Save return 0 without writing, so a file loaded
        // earlier can't be overwritten with these pixels.
        fileReference = plat::FileRef{};
        plat::DisposeHandle(iccProfile);
        // Cleared so that the next load doesn't dispose the same handle a second time.
        iccProfile = nullptr;
        imageInfo = info;
        SettleBytesPerSample(true);
        // Runs after SettleBytesPerSample, so the row size is already proven. An 8-bit RGB image
        // of 10 by 3 pixels must bring exactly 30 * 3 = 90 bytes.
        if (!pixels || size != imageInfo.rowBytes * (info.bounds.bottom - info.bounds.top))
            throw kHostErrImageLoad;
        ThrowOSErr(LoadDocument([&](uint8_t* buffer) {
            std::memcpy(buffer, pixels, static_cast<size_t>(size));
            return int16_t{0};
        }));
    });
}

// Builds both images from one read: sourceImage keeps the pixels filters read, documentImage
// collects what they write. Failures leave as exceptions, so callers must run this inside
// GuardLoad.
int16_t PSEmulator::LoadDocument(const std::function<int16_t(uint8_t*)>& readPixels)
{
    sourceImage = imageInfo;
    documentImage = imageInfo;
    uint8_t* source = sourceImage.LockBuffer();
    ThrowNil(source, kHostErrImageLoad);
    const int16_t read = readPixels(source);
    // Unlocked before the result is checked, so that a failed read doesn't leave the buffer
    // locked.
    sourceImage.UnlockBuffer();
    ThrowOSErr(read);
    // Brings the samples to the host's scale, where full 16-bit intensity is 32768. It comes
    // before the copy below so that source and document start out identical.
    sourceImage.ConvertFFFFto8000();

    source = sourceImage.LockBuffer();
    std::memcpy(documentImage.LockBuffer(), source, static_cast<size_t>(sourceImage.GetBufferSize()));
    documentImage.UnlockBuffer();
    sourceImage.UnlockBuffer();
    if (HasMaskPlane())
        SelectEverything();
    else
        maskImage.DisposeBuffer();
    BuildFilterRecord();
    return 0;
}

// A new mask plane selects every pixel fully.
void PSEmulator::SelectEverything()
{
    maskImage = MaskInfo(imageInfo);
    uint8_t* mask = maskImage.LockBuffer();
    const int64_t count = maskImage.GetBufferSize() / bytesPerSample;
    const uint16_t full16 = 32768;
    const float full32 = 1.0f;
    for (int64_t i = 0; i < count; ++i) {
        uint8_t* sample = mask + i * bytesPerSample;
        if (bytesPerSample == 1)
            *sample = 255;
        else
            std::memcpy(sample, bytesPerSample == 2 ? static_cast<const void*>(&full16) : &full32,
                        static_cast<size_t>(bytesPerSample));
    }
    maskImage.UnlockBuffer();
}

// Replaces the whole mask with raw bytes already in the mask's own sample size and scale. Without
// a mask, or with any other byte count, nothing changes and the answer is paramErr.
int16_t PSEmulator::SetMaskPlane(const std::vector<uint8_t>& samples)
{
    if (!maskImage.buffer || static_cast<int64_t>(samples.size()) != maskImage.GetBufferSize())
        return paramErr;
    std::memcpy(maskImage.LockBuffer(), samples.data(), samples.size());
    maskImage.UnlockBuffer();
    return 0;
}

// Advances first, because the plug-in's last output may still sit in outputBuffer and reaches
// documentImage only through InAdvance.
int16_t PSEmulator::Save()
{
    const int16_t advance = InAdvance();
    if (advance != 0) {
        LUMAK_LOG_ERROR(advance);
        return advance;
    }
    if (!documentImage.buffer)
        return kHostErrNoImage;
    if (!fileReference.isValid())
        return 0;
    try {
        if (!imageFile)
            imageFile = std::make_unique<ImageFile>(fileReference, fileType);
        imageFile->file.creator = fileCreator;
        imageFile->SetImageInfo(imageInfo);
        documentImage.Convert8000toFFFF();
        const int16_t saved = imageFile->SaveImage(documentImage.buffer, kImageFormatTIFF);
        // Back to the host's scale (exactly), so that further runs and saves see the same samples.
        documentImage.ConvertFFFFto8000();
        if (saved != 0)
            LUMAK_LOG_ERROR(saved);
        return saved;
    } catch (const std::bad_alloc&) {
        LUMAK_LOG_ERROR(memFullErr);
        return memFullErr;
    }
}

// Returns the pixels as a file would hold them. Only the copy is converted from the host's 16-bit
// scale, so the document stays ready for further runs; without a buffer the result is empty.
std::vector<uint8_t> PSEmulator::DocumentPixels()
{
    const uint8_t* pixels = documentImage.LockBuffer();
    std::vector<uint8_t> copy;
    if (pixels)
        copy.assign(pixels, pixels + documentImage.GetBufferSize());
    documentImage.UnlockBuffer();
    if (documentImage.bytesPerSample == 2)
        ImageRec::Convert8000toFFFF(copy.data(), static_cast<int64_t>(copy.size()));
    return copy;
}

// ---- State advance ----

OSErr PSEmulator::AdvanceState()
{
    return sCurrentEmulator ? sCurrentEmulator->InAdvance() : kHostErrNoImage;
}

// CopyData takes the rate and padding from its target and skips the copy when sample sizes differ,
// so all three are set before it runs.
void PSEmulator::FillBuffer(ImageRec& buffer, ImageRec& from, const BoundsRec& request, Fixed rate,
                            int16_t padding)
{
    buffer.bytesPerSample = from.bytesPerSample;
    buffer.samplingRate = rate;
    buffer.padding = padding;
    buffer = request;
    CopyData(from, buffer);
}

// One step of the plug-in's loop: store what it wrote, then deliver the areas the record now asks
// for. On failure it returns the code with the three data pointers still null.
OSErr PSEmulator::InAdvance()
{
    inputBuffer.UnlockBuffer();
    outputBuffer.UnlockBuffer();
    maskBuffer.UnlockBuffer();
    // Until the buffers are made again the old addresses are void.
    filterRecord.inData = nullptr;
    filterRecord.outData = nullptr;
    filterRecord.maskData = nullptr;
    try {
        // Must precede the refills: FillBuffer reuses outputBuffer, which would lose the finished
        // pixels. It also lets the next output area show earlier results where the two overlap.
        CopyData(outputBuffer, documentImage);
        FilterRecord& r = filterRecord;
        // Input comes from sourceImage, not documentImage, so overlapping requests read unfiltered
        // pixels even after their neighbours have been written.
        FillBuffer(inputBuffer, sourceImage, {r.inRect, r.inLoPlane, r.inHiPlane}, r.inputRate,
                   r.inputPadding);
        // 0x10000 is 1.0 in 16.16 fixed point. Output is delivered unscaled, so its coordinates
        // match the document's when it is written back.
        FillBuffer(outputBuffer, documentImage, {r.outRect, r.outLoPlane, r.outHiPlane}, 0x10000,
                   r.outputPadding);
        if (testHost_.selectionMask)
            FillBuffer(maskBuffer, maskImage, {r.maskRect, 0, 0}, r.maskRate, r.maskPadding);
    } catch (int16_t code) {
        return code;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    auto publish = [](ImageRec& buffer, void*& data, int32_t& rowBytes, int16_t& layerPlanes,
                      int32_t& columnBytes, int32_t& planeBytes) {
        data = buffer.LockBuffer();
        rowBytes = static_cast<int32_t>(buffer.rowBytes);
        // Planes per pixel follow from the pixel step: 6 bytes at 2 bytes per sample give 3. The
        // test avoids dividing by zero for a buffer that was never set up.
        layerPlanes = static_cast<int16_t>(
            buffer.bytesPerSample > 0 ? buffer.columnStep / buffer.bytesPerSample : 0);
        columnBytes = static_cast<int32_t>(buffer.columnStep);
        planeBytes = buffer.bytesPerSample;
    };
    FilterRecord& r = filterRecord;
    publish(inputBuffer, r.inData, r.inRowBytes, r.inLayerPlanes, r.inColumnBytes, r.inPlaneBytes);
    publish(outputBuffer, r.outData, r.outRowBytes, r.outLayerPlanes, r.outColumnBytes,
            r.outPlaneBytes);
    r.maskData = maskBuffer.LockBuffer();
    r.maskRowBytes = static_cast<int32_t>(maskBuffer.rowBytes);
    // Has to come after both publish calls, since it lowers the plane counts they set.
    PublishTransparency();
    return 0;
}

// A delivered range that holds the document's last plane holds the transparency, not a colour.
void PSEmulator::PublishTransparency()
{
    if (!testHost_.transparencyPlane)
        return;
    const int32_t last = imageInfo.planes - 1;
    auto count = [last](const ImageRec& buffer, int16_t& layerPlanes, int16_t& transparency) {
        // In a document of 4 planes, a request for planes 0 to 3 becomes 3 layer planes plus 1
        // transparency plane, while one for planes 0 to 2 keeps 3 and reports none.
        transparency = buffer.buffer && buffer.highPlane == last && layerPlanes > 0 ? 1 : 0;
        layerPlanes = static_cast<int16_t>(layerPlanes - transparency);
    };
    count(inputBuffer, filterRecord.inLayerPlanes, filterRecord.inTransparencyMask);
    count(outputBuffer, filterRecord.outLayerPlanes, filterRecord.outTransparencyMask);
}

// Copies the overlap of two images in area and planes. Bounds of the target are in sampled
// coordinates: its row r reads source row r * f, so with f = 2 row 3 reads row 6.
void PSEmulator::CopyData(ImageRec& from, ImageRec& to)
{
    // Rounds the 16.16 rate to a whole step, halves downwards: 1.5 gives 1 and anything just above
    // gives 2. A rate of zero is clamped to 1.
    const int64_t f = std::clamp<int64_t>((int64_t{to.samplingRate} + 32767) >> 16, 1, INT16_MAX);
    const auto raise = [f](int16_t v) { return int64_t{Raise(v, static_cast<int32_t>(f))}; };
    const int64_t top = std::max<int64_t>(raise(from.bounds.top), to.bounds.top);
    const int64_t left = std::max<int64_t>(raise(from.bounds.left), to.bounds.left);
    const int64_t bottom = std::min<int64_t>(raise(from.bounds.bottom), to.bounds.bottom);
    const int64_t right = std::min<int64_t>(raise(from.bounds.right), to.bounds.right);
    const bool covered = top <= to.bounds.top && left <= to.bounds.left &&
                         bottom >= to.bounds.bottom && right >= to.bounds.right;

    if (!to.IsEmpty() && !covered) {
        // The braces make the thrown type exactly int16_t, which is what the handler in InAdvance
        // catches.
        if (to.padding <= plugInWantsErrorOnBoundsException)
            throw int16_t{plugInWantsErrorOnBoundsException};
        if (to.padding == plugInWantsEdgeReplication)
            throw int16_t{errPlugInHostInsufficient};
        // Fills the entire target before the overlap is copied over it. When the document is the
        // target, a tile seldom covers it, so a padding of 0 or more there would wipe the pixels
        // outside the tile.
        if (to.padding >= 0 && to.buffer) {
            std::memset(to.LockBuffer(), to.padding & 0xFF, static_cast<size_t>(to.GetBufferSize()));
            to.UnlockBuffer();
        }
    }

    const int32_t lowPlane = std::max(from.lowPlane, to.lowPlane);
    const int32_t highPlane = std::min(from.highPlane, to.highPlane);
    const int64_t n = int64_t{highPlane - lowPlane + 1} * from.bytesPerSample;
    // Having nothing to copy is not an error: empty rectangles, disjoint planes or a missing
    // buffer end here, as when no output has been delivered yet.
    if (n <= 0 || top >= bottom || left >= right || from.bytesPerSample != to.bytesPerSample ||
        !from.buffer || !to.buffer)
        return;

    const uint8_t* source = from.LockBuffer();
    uint8_t* destination = to.LockBuffer();
    // Planes are interleaved, so the shared ones form one run per pixel. With source planes 0 to
    // 3, target planes 1 to 2 and 2-byte samples, n is 4, the source offset 2 and the target
    // offset 0.
    const int64_t sourcePlane = int64_t{lowPlane - from.lowPlane} * from.bytesPerSample;
    const int64_t destinationPlane = int64_t{lowPlane - to.lowPlane} * to.bytesPerSample;
    for (int64_t r = top; r < bottom; ++r) {
        const uint8_t* sourceRow = source + (r * f - from.bounds.top) * from.rowBytes + sourcePlane;
        uint8_t* destinationRow = destination + (r - to.bounds.top) * to.rowBytes + destinationPlane;
        for (int64_t c = left; c < right; ++c)
            std::memcpy(destinationRow + (c - to.bounds.left) * to.columnStep,
                        sourceRow + (c * f - from.bounds.left) * from.columnStep,
                        static_cast<size_t>(n));
    }
    from.UnlockBuffer();
    to.UnlockBuffer();
}
