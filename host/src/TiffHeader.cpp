/*
 * Fills a little-endian TIFF header for an image stored as a single strip, and reads its
 * resolution back as 16.16 pixels per inch. SetInfo writes the directory entries and, in the same
 * object, the values they point to. Offsets are distances from the object's start, so they hold
 * only when the object is written as it lies in memory at the beginning of the file.
 */
#include "host/TiffHeader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

enum : uint16_t {
    kTypeShort = 3,
    kTypeLong = 4,
    kTypeRational = 5,
};

enum : uint16_t {
    kTagImageWidth = 256,
    kTagImageLength = 257,
    kTagBitsPerSample = 258,
    kTagPhotometric = 262,
    kTagStripOffsets = 273,
    kTagSamplesPerPixel = 277,
    kTagStripByteCounts = 279,
    kTagXResolution = 282,
    kTagYResolution = 283,
    kTagResolutionUnit = 296,
};

// Two equal bytes, the letters II, so the mark reads the same in either byte order.
constexpr uint16_t kLittleEndianMark = 0x4949;
constexpr uint16_t kTiffVersion = 42;
constexpr uint16_t kEntryCount = 10;
constexpr uint64_t kTwoSamplesOf8InPlace = 0x00080008;
constexpr int16_t kPhotometricBlackIsZero = 1;
constexpr int16_t kPhotometricRGB = 2;
constexpr int16_t kUnitInch = 2;
constexpr int16_t kUnitCentimetre = 3;
constexpr double kDefaultPixelsPerInch = 72.0;
constexpr double kCentimetresPerInch = 2.54;
// Far above any real resolution, and its numerator still fits the field.
constexpr double kMaxResolution = 1e9;

// One byte per sample whatever the depth: the depth is kept in the host's image record.
uint64_t StripByteCount(int16_t width, int16_t height, int16_t planes)
{
    // Tested before the casts, which would turn a negative size into a huge unsigned one. An image
    // of 400 x 300 with 3 planes gives 360000.
    if (width <= 0 || height <= 0 || planes <= 0)
        return 0;
    return uint64_t(width) * uint64_t(height) * uint64_t(planes);
}

TiffHeader::Rational ResolutionValue(int16_t unit, float resolution)
{
    // SetInfo stores unit 0 as TIFF's "no absolute unit", where 1/1 expresses only square pixels.
    if (unit == 0)
        return {1, 1};
    // NaN and infinity become 0, because llround has no defined result for them.
    const double pixels =
        std::isfinite(resolution) ? std::clamp(double(resolution), 0.0, kMaxResolution) : 0.0;
    return {uint64_t(std::llround(pixels * double(TiffHeader::kResolutionDenominator))),
            TiffHeader::kResolutionDenominator};
}

// Any other unit, or a zero denominator, falls back to 72, which gives 72 * 65536 = 4718592. At
// 100 pixels per centimetre the value is 254 per inch before scaling.
int32_t ToFixedPixelsPerInch(int16_t unit, const TiffHeader::Rational& resolution)
{
    double pixelsPerInch = kDefaultPixelsPerInch;
    if (resolution.denominator != 0 && unit == kUnitInch)
        pixelsPerInch = double(resolution.numerator) / double(resolution.denominator);
    else if (resolution.denominator != 0 && unit == kUnitCentimetre)
        pixelsPerInch =
            double(resolution.numerator) * kCentimetresPerInch / double(resolution.denominator);
    const double fixed = pixelsPerInch * 65536.0 + 0.5;
    // From 32768 pixels per inch the scaled value exceeds int32_t, and converting such a double
    // would be undefined, hence the cap.
    return int32_t(std::min(fixed, double(std::numeric_limits<int32_t>::max())));
}

} // namespace

void TiffHeader::DataRec::SetData(uint16_t newTag, uint16_t newType, uint64_t newCount)
{
    tag = newTag;
    type = newType;
    count = newCount;
}

void TiffHeader::WordRec::SetData(uint16_t newTag, int16_t newValue)
{
    head.SetData(newTag, kTypeShort, 1);
    value.single = {newValue, 0};
}

// The value is either the samples packed in place or the offset of a list; the caller decides
// which.
void TiffHeader::WordRec::SetData(uint16_t newTag, uint64_t newCount, uint64_t newValue)
{
    head.SetData(newTag, kTypeShort, newCount);
    value.wide = newValue;
}

void TiffHeader::DWordRec::SetData(uint16_t newTag, uint64_t newValue)
{
    head.SetData(newTag, kTypeLong, 1);
    value = newValue;
}

void TiffHeader::RationalRec::SetData(uint16_t newTag, uint64_t newOffset)
{
    head.SetData(newTag, kTypeRational, 1);
    offset = newOffset;
}

void TiffHeader::SetInfo(const ImageInfo& info)
{
    const auto imageWidth = int16_t(info.bounds.right - info.bounds.left);
    const auto imageHeight = int16_t(info.bounds.bottom - info.bounds.top);
    const uint64_t planes = uint64_t(std::max<int16_t>(info.planes, 0));

    byteOrder = kLittleEndianMark;
    version = kTiffVersion;
    // A TIFF directory begins with its entry count, so that field's position is the directory's.
    directoryOffset = GetOffset(&entryCount);
    entryCount = kEntryCount;
    width.SetData(kTagImageWidth, imageWidth);
    height.SetData(kTagImageLength, imageHeight);
    photometric.SetData(kTagPhotometric,
                        info.planes < 2 ? kPhotometricBlackIsZero : kPhotometricRGB);
    samplesPerPixel.SetData(kTagSamplesPerPixel, info.planes);
    stripByteCounts.SetData(kTagStripByteCounts,
                            StripByteCount(imageWidth, imageHeight, info.planes));
    // The pixels follow the header directly.
    stripOffsets.SetData(kTagStripOffsets, sizeof(TiffHeader));
    // Up to two 16-bit eights sit in the entry itself, and with one plane the count of 1 hides the
    // second. Three planes give a count of 3 and the offset of bitsPerSampleList.
    bitsPerSample.SetData(kTagBitsPerSample, planes,
                          planes <= 2 ? kTwoSamplesOf8InPlace : GetOffset(bitsPerSampleList));
    // The image record numbers units from 0 and TIFF from 1: inch goes from 1 to 2, centimetre
    // from 2 to 3.
    resolutionUnit.SetData(kTagResolutionUnit, int16_t(info.resolutionUnit + 1));
    xResolution.SetData(kTagXResolution, GetOffset(&xResolutionValue));
    yResolution.SetData(kTagYResolution, GetOffset(&yResolutionValue));
    // Zero ends the chain of directories.
    nextDirectory = 0;
    std::fill(std::begin(bitsPerSampleList), std::end(bitsPerSampleList), uint16_t(8));
    xResolutionValue = ResolutionValue(info.resolutionUnit, info.hResolution);
    yResolutionValue = ResolutionValue(info.resolutionUnit, info.vResolution);
}

int32_t TiffHeader::GetHRes() const { return ToFixedPixelsPerInch(GetResUnit(), xResolutionValue); }

int32_t TiffHeader::GetVRes() const { return ToFixedPixelsPerInch(GetResUnit(), yResolutionValue); }

uint64_t TiffHeader::GetOffset(const void* field) const
{
    // Meaningful only for a field inside this object.
    return uint64_t(static_cast<const char*>(field) - reinterpret_cast<const char*>(this));
}
