/*
 * Manages the pixel block behind an image record. Assigning an image or a bounds request derives
 * the plane range and strides, then sizes one handle to match, with room in front for a TIFF
 * header when the record has one. Callers reach the samples through LockBuffer, which skips that
 * header, and pair it with UnlockBuffer. The conversions rescale 16-bit samples in place between
 * the ranges 0..32768 and 0..65535.
 */
#include <algorithm>
#include <cstring>

#include "host/HostErrors.h"
#include "host/PSEmulator.h"
#include "host/TiffHeader.h"
#include "platform/Handle.h"
#include "pluginapi/PIResultCodes.h"

using ImageRec = PSEmulator::ImageRec;

ImageRec::~ImageRec()
{
    DisposeBuffer();
}

ImageRec& ImageRec::operator=(const ImageInfo& info)
{
    bounds = info.bounds;
    lowPlane = 0;
    highPlane = info.planes - 1;
    bytesPerSample = info.planes > 0 ? static_cast<int32_t>(info.bytesPerPixel / info.planes) : 0;
    columnStep = info.bytesPerPixel;
    rowBytes = info.rowBytes;
    AllocateBuffer();
    if (tiffHeader && buffer) {
        auto* header = static_cast<TiffHeader*>(plat::LockHandle(buffer));
        header->SetInfo(info);
        plat::UnlockHandle(buffer);
    }
    return *this;
}

ImageRec& ImageRec::operator=(const BoundsRec& request)
{
    bounds = request.rect;
    lowPlane = request.loPlane;
    highPlane = request.hiPlane;
    // Relies on bytesPerSample being set beforehand: planes 0 to 2 at 2 bytes give a step of 6,
    // and a rect 10 wide then gives rowBytes 60.
    columnStep = int64_t{highPlane - lowPlane + 1} * bytesPerSample;
    rowBytes = columnStep * (bounds.right - bounds.left);
    AllocateBuffer();
    return *this;
}

void ImageRec::AllocateBuffer()
{
    const int64_t rows = Rows();
    if (rowBytes <= 0 || rows <= 0) {
        DisposeBuffer();
        return;
    }
    bufferSize = rows * rowBytes + (tiffHeader ? kTiffHeaderSize : 0);
    if (bufferSize > plat::kMaxHandleSize)
        throw int16_t{memFullErr};
    if (buffer) {
        // A handle that already has the right size is kept as it is, old samples included.
        if (plat::HandleSize(buffer) != bufferSize && !plat::SetHandleSize(buffer, bufferSize))
            throw int16_t{memFullErr};
        return;
    }
    buffer = plat::NewHandle(bufferSize);
    ThrowNil(buffer, memFullErr);
}

void ImageRec::DisposeBuffer()
{
    plat::DisposeHandle(buffer);
    buffer = nullptr;
    bufferSize = 0;
}

uint8_t* ImageRec::LockBuffer()
{
    if (!buffer)
        return nullptr;
    auto* bytes = static_cast<uint8_t*>(plat::LockHandle(buffer));
    return bytes ? bytes + (tiffHeader ? kTiffHeaderSize : 0) : nullptr;
}

void ImageRec::UnlockBuffer()
{
    if (buffer)
        plat::UnlockHandle(buffer);
}

int64_t ImageRec::GetBufferSize() const
{
    if (!buffer)
        return 0;
    return bufferSize - (tiffHeader ? kTiffHeaderSize : 0);
}

namespace {

template <class Convert>
void ForEach16BitSample(uint8_t* bytes, int64_t size, Convert convert)
{
    for (int64_t i = 0; i + 1 < size; i += 2) {
        uint16_t sample;
        std::memcpy(&sample, bytes + i, 2);
        sample = convert(sample);
        std::memcpy(bytes + i, &sample, 2);
    }
}

uint16_t To65535(uint32_t v)
{
    // The product fits 32 bits even for 65535. 16384 gives 32767 and 32768 gives 65535; larger
    // input is clamped.
    return static_cast<uint16_t>(std::min<uint32_t>((v * 65535) >> 15, 65535));
}

uint16_t To32768(uint32_t v)
{
    // Halves, rounding up: 65535 gives 32768 and 32767 gives 16384. The 32-bit parameter keeps the
    // added 1 from wrapping.
    return static_cast<uint16_t>((v + 1) >> 1);
}

} // namespace

void ImageRec::Convert8000toFFFF(uint8_t* samples, int64_t size)
{
    ForEach16BitSample(samples, size, To65535);
}

void ImageRec::Convert8000toFFFF()
{
    if (bytesPerSample != 2 || !buffer)
        return;
    Convert8000toFFFF(LockBuffer(), GetBufferSize());
    UnlockBuffer();
}

void ImageRec::ConvertFFFFto8000()
{
    if (bytesPerSample != 2 || !buffer)
        return;
    ForEach16BitSample(LockBuffer(), GetBufferSize(), To32768);
    UnlockBuffer();
}
