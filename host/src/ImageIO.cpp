/*
 * Loads an image file into a planar document in memory, trades its pixels with callers as
 * interleaved samples, and writes it back in the file's own format. LoadDocument fills document_,
 * info_, properties_ and sourceType_; the raw planes then start at dataOffset_. Reading and saving
 * rely on that state, which Release empties. SaveImage takes a handle holding a TiffHeader
 * followed by pixels, fits the document to it and encodes the result to the given path.
 */
#include "host/ImageIO.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "host/HostErrors.h"
#include "platform/ImageFileLog.h"
#include "host/TiffHeader.h"
#include "platform/BigEndian.h"
#include "platform/ByteReader.h"
#include "platform/Handle.h"
#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/LayeredDocument.h"
#include "platform/PackBits.h"
#include "shared/LumakErrors.h"

namespace {

// Both offsets follow from the reads in ParseHeader: 12 skipped bytes and 2 for the channels put
// the height at 14, and its 4 bytes put the width at 18.
constexpr size_t kHeightOffset = 14;
constexpr size_t kWidthOffset = 18;
constexpr uint16_t kCompressionPackBits = 1;
constexpr int16_t kUnitInch = 1;
constexpr float kDefaultResolution = 72.0f;
// The bounds are 16-bit, so a longer side could not be stored in them.
constexpr int16_t kMaxSide = std::numeric_limits<int16_t>::max();
constexpr int16_t kTiffUnitInch = 2;

void LogLoadFailure(const std::string& path, int16_t code, const std::string& why)
{
    LumakErrors::LogEntry("Image file \"%s%s (%d): %s\n", path.c_str(), kImageFileNotLoadedMark.data(), code,
                          why.c_str());
}

// A document colour mode in the words a user knows it by.
std::string ModeName(int mode)
{
    switch (mode) {
    case 0: return "bitmap";
    case 1: return "grayscale";
    case 2: return "indexed-colour";
    case 3: return "RGB";
    case 4: return "CMYK";
    case 7: return "multichannel";
    case 8: return "duotone";
    case 9: return "Lab";
    default: return "colour mode " + std::to_string(mode);
    }
}

void WriteBigEndian32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

// A number of the properties as a float, when it is one and fits.
bool FloatProperty(const plat::Plist& properties, const char* key, float& out)
{
    // The range is checked before the cast, because converting a double beyond float's range is
    // undefined. On failure out keeps its value.
    double value = 0;
    const plat::Plist number = properties.get(key);
    if (!number.isNumber() || !number.getReal(value) || !std::isfinite(value) ||
        std::fabs(value) > double(std::numeric_limits<float>::max()))
        return false;
    out = float(value);
    return true;
}

// Replaces the dictionary under `key`, when there is one, by a copy with the given entries set.
void ReplaceInDictionary(plat::Plist& properties, const char* key,
                         std::initializer_list<std::pair<const char*, plat::Plist>> entries)
{
    const plat::Plist dictionary = properties.get(key);
    if (dictionary.type() != plat::PlistType::Dictionary)
        return;
    // The entries go into a copy that is then set back, so the dictionary that was read is not
    // itself modified.
    plat::Plist copy = dictionary.deepCopy();
    for (const auto& [name, value] : entries)
        copy.set(name, value);
    properties.set(key, copy);
}

// Between the document's planes (16-bit samples big-endian) and the host's interleaved pixels
// (native order), in the direction kToBuffer names. Sample sizes other than 1 and 2 copy nothing.
template <bool kToBuffer, typename DocumentByte, typename BufferByte>
void CopyPlanes(DocumentByte* document, BufferByte* buffer, const ImageInfo& info)
{
    // Divides by the planes, so callers must rule out zero first; DocumentHoldsImage does that for
    // ReadImage and WriteImage.
    const int64_t planes = info.planes;
    const int64_t bytesPerSample = info.bytesPerPixel / planes;
    const int64_t pixels = int64_t(info.bounds.bottom - info.bounds.top) *
                           int64_t(info.bounds.right - info.bounds.left);
    if (bytesPerSample != 1 && bytesPerSample != 2)
        return;
    for (int64_t plane = 0; plane < planes; ++plane)
        for (int64_t i = 0; i < pixels; ++i) {
            // The document stores plane after plane, the buffer pixel after pixel. With 3 planes
            // of 4 pixels, plane 1 of pixel 2 is sample 1 * 4 + 2 = 6 in the document and 2 * 3 +
            // 1 = 7 in the buffer.
            DocumentByte* stored = document + (plane * pixels + i) * bytesPerSample;
            BufferByte* host = buffer + (i * planes + plane) * bytesPerSample;
            if constexpr (kToBuffer) {
                if (bytesPerSample == 1) {
                    *host = *stored;
                } else {
                    const uint16_t sample = plat::ReadBigEndian16(stored);
                    // memcpy, because the buffer need not be aligned for 16-bit access.
                    std::memcpy(host, &sample, 2);
                }
            } else if (bytesPerSample == 1) {
                *stored = *host;
            } else {
                uint16_t sample = 0;
                std::memcpy(&sample, host, 2);
                // High byte first whatever the machine's order: 0x1234 is stored as 0x12, 0x34.
                stored[0] = uint8_t(sample >> 8);
                stored[1] = uint8_t(sample);
            }
        }
}

} // namespace

int16_t ImageIO::LoadImageFile(const plat::FileRef& ref)
{
    // Clears the previous file first, so none of its state can mix with the new one.
    Release();
    const int16_t result = LoadDocument(ref.path());
    // LoadDocument may fail with some members already filled; clearing them keeps a half-loaded
    // file from being read or saved.
    if (result != 0)
        Release();
    return result;
}

int16_t ImageIO::LoadDocument(const std::string& path)
{
    // Runs in a fixed order: open the source, take its properties, turn away what cannot be
    // written back, re-encode as a layered document, then parse, settle the mode and unpack. Each
    // failure is logged here with its reason, and the cleanup is left to LoadImageFile.
    std::string why;
    const std::unique_ptr<plat::ImageSource> source =
        path.empty() ? nullptr : plat::ImageSource::CreateWithFile(path, &why);
    if (!source) {
        LogLoadFailure(path, kHostErrNoImage, path.empty() ? "no file" : why);
        return kHostErrNoImage;
    }
    // Damage that still allowed reading is logged and does not stop the load.
    if (!source->Warning().empty())
        LumakErrors::LogEntry("Image file \"%s\" read despite damage: %s\n", path.c_str(),
                              source->Warning().c_str());
    // These defaults stay on both axes unless both DPI values can be read; h and v hold them until
    // then, so one axis cannot change alone.
    info_.resolutionUnit = kUnitInch;
    info_.hResolution = info_.vResolution = kDefaultResolution;
    properties_ = source->CopyProperties(0);
    float h = 0;
    float v = 0;
    if (FloatProperty(properties_, plat::kImagePropertyDPIWidth, h) &&
        FloatProperty(properties_, plat::kImagePropertyDPIHeight, v)) {
        info_.hResolution = h;
        info_.vResolution = v;
    }
    // Kept so that SaveLocked can write the same format again; SaveImage also takes an empty type
    // as nothing loaded.
    sourceType_ = source->Type();
    // Writing image 0 back would silently drop the other pages or the layers.
    if (source->ImageCount() > 1 || source->IsLayered()) {
        LogLoadFailure(path, kHostErrNoImage,
                       source->IsLayered() ? "a layered document cannot be rewritten"
                                           : std::to_string(source->ImageCount()) +
                                                 " images in one file cannot be rewritten");
        return kHostErrNoImage;
    }
    if (!source->UnsupportedReason().empty()) {
        LogLoadFailure(path, kHostErrImageMode, source->UnsupportedReason());
        return kHostErrImageMode;
    }
    // Whatever the file's format, the later steps deal with a single layout, the layered document
    // in document_.
    if (!plat::EncodeImage(*source, plat::kImageTypeLayeredDocument, {}, document_, &why) ||
        !ParseHeader(why)) {
        LogLoadFailure(path, kHostErrNoImage, why);
        return kHostErrNoImage;
    }
    // Needs the mode and depth from ParseHeader. On failure the mode is still the header's own
    // number, so the message can name it.
    if (!SettleMode()) {
        LogLoadFailure(path, kHostErrImageMode,
                       ModeName(info_.mode) + " images at " + std::to_string(depth_) +
                           " bits per sample are not edited here; grayscale, RGB and CMYK at 8 "
                           "or 16 bits are");
        return kHostErrImageMode;
    }
    // Comes last, since it needs the offsets and row size set by ParseHeader.
    if (!DecodePackBits(why)) {
        LogLoadFailure(path, kHostErrNoImage, why);
        return kHostErrNoImage;
    }
    return 0;
}

bool ImageIO::ParseHeader(std::string& why)
{
    plat::ByteReader reader(document_.data(), document_.size());
    uint16_t channels = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint16_t depth = 0;
    uint16_t mode = 0;
    if (!reader.Skip(12) || !reader.Read16(channels) || !reader.Read32(height) ||
        !reader.Read32(width) || !reader.Read16(depth) || !reader.Read16(mode)) {
        why = "the document header is truncated";
        return false;
    }
    uint32_t colourDataLength = 0;
    uint32_t resourcesLength = 0;
    uint32_t layersLength = 0;
    // The colour, resource and layer sections each start with a 4-byte length, followed by that
    // many bytes.
    if (!reader.Read32(colourDataLength) || !reader.Skip(colourDataLength) ||
        !reader.Read32(resourcesLength)) {
        why = "the colour-mode section runs past the end";
        return false;
    }
    // Position is now just past the length, at the first resource; GetICCProfile searches from
    // here.
    resourcesOffset_ = reader.Position();
    resourcesLength_ = resourcesLength;
    // The last 2 bytes skipped are the compression field, which DecodePackBits finds again at
    // dataOffset_ - 2.
    if (!reader.Skip(resourcesLength) || !reader.Read32(layersLength) ||
        !reader.Skip(layersLength) || !reader.Skip(2)) {
        why = "a document section runs past the end";
        return false;
    }
    // Checked before the narrowing below, which would otherwise turn a large side into a negative
    // bound.
    if (channels == 0 || width == 0 || height == 0 || width > uint32_t(kMaxSide) ||
        height > uint32_t(kMaxSide)) {
        why = "the document's size or channels are out of range";
        return false;
    }
    dataOffset_ = reader.Position();
    info_.mode = int16_t(mode);
    info_.planes = int16_t(channels);
    // Three channels of 16 bits give 48 / 8 = 6 bytes per pixel. A depth below 8 may come out as 0
    // here, but SettleMode then rejects it.
    info_.bytesPerPixel = int64_t(depth) * channels / 8;
    info_.rowBytes = int64_t(width) * info_.bytesPerPixel;
    info_.bounds = {0, 0, int16_t(height), int16_t(width)};
    depth_ = depth;
    return true;
}

bool ImageIO::SettleMode()
{
    const bool knownMode = info_.mode == 1 || info_.mode == 3 || info_.mode == 4;
    if (!knownMode || (depth_ != 8 && depth_ != 16))
        return false;
    // For 16 bits the mode gets its own number: 1 becomes 10, 3 becomes 11 and 4 becomes 13. The
    // accepted modes have to be tested before this.
    if (depth_ == 16)
        info_.mode = int16_t(info_.mode == 1 ? 10 : info_.mode == 3 ? 11 : 13);
    return true;
}

bool ImageIO::DecodePackBits(std::string& why)
{
    const size_t compressionOffset = dataOffset_ - 2;
    // With another value in the field, the data is left as it stands.
    if (plat::ReadBigEndian16(document_.data() + compressionOffset) != kCompressionPackBits)
        return true;
    const size_t imageBytes = size_t(info_.bounds.bottom) * size_t(info_.rowBytes);
    // A 2-byte count for each row of each plane precedes the packed data: 3 planes of 100 rows
    // take 600 bytes. The counts are skipped, and the rows are decoded as one continuous stream.
    const size_t table = 2 * size_t(info_.planes) * size_t(info_.bounds.bottom);
    if (imageBytes > plat::kMaxImageBytes) {
        why = "the document is too large";
        return false;
    }
    // The packed bytes are copied out because decoding writes over their place in the document.
    std::vector<uint8_t> packed(document_.begin() + ptrdiff_t(dataOffset_), document_.end());
    if (table > packed.size()) {
        why = "the row byte counts run past the end";
        return false;
    }
    document_.resize(dataOffset_ + imageBytes);
    // Marks the data as uncompressed; SaveLocked reads this document back as an image, so the
    // field must agree with the unpacked planes.
    document_[compressionOffset] = document_[compressionOffset + 1] = 0;
    if (plat::PackBitsDecode(packed.data() + table, packed.size() - table,
                             document_.data() + dataOffset_, imageBytes) != imageBytes) {
        why = "the compressed image data is short";
        return false;
    }
    return true;
}

int16_t ImageIO::GetImageInfo(ImageInfo& out) const
{
    out = info_;
    return 0;
}

bool ImageIO::DocumentHoldsImage() const
{
    const int64_t rows = info_.bounds.bottom - info_.bounds.top;
    // Rows are checked for a negative count before the product is cast to unsigned, where it would
    // become huge. The planes check also covers the division in CopyPlanes.
    return info_.mode != 0 && info_.planes > 0 && !document_.empty() && rows >= 0 &&
           uint64_t(dataOffset_) + uint64_t(rows * info_.rowBytes) <= document_.size();
}

int16_t ImageIO::ReadImage(void* buffer) const
{
    if (!buffer || !DocumentHoldsImage())
        return kHostErrPixelsDoNotFit;
    CopyPlanes<true>(document_.data() + dataOffset_, static_cast<uint8_t*>(buffer), info_);
    return 0;
}

int16_t ImageIO::WriteImage(const void* buffer)
{
    if (!buffer || !DocumentHoldsImage())
        return kHostErrPixelsDoNotFit;
    CopyPlanes<false>(document_.data() + dataOffset_, static_cast<const uint8_t*>(buffer), info_);
    return 0;
}

void ImageIO::ResizeDocument(int16_t width, int16_t height)
{
    // Changes the size without rearranging pixels, so the planes hold no meaningful picture until
    // WriteImage fills them. The header must be patched too, because SaveLocked has the document
    // parsed again from its bytes.
    info_.rowBytes = int64_t(width) * info_.bytesPerPixel;
    document_.resize(dataOffset_ + size_t(height) * size_t(info_.rowBytes));
    WriteBigEndian32(document_.data() + kHeightOffset, uint32_t(height));
    WriteBigEndian32(document_.data() + kWidthOffset, uint32_t(width));
    info_.bounds.right = int16_t(info_.bounds.left + width);
    info_.bounds.bottom = int16_t(info_.bounds.top + height);
}

bool ImageIO::ResolutionChanged(const TiffHeader& header) const
{
    // The loaded resolution goes through a TiffHeader as well, so both sides carry the same
    // rounding and a difference means a real change.
    TiffHeader loaded{};
    loaded.SetInfo(info_);
    return loaded.GetHRes() != header.GetHRes() || loaded.GetVRes() != header.GetVRes();
}

void ImageIO::AdjustProperties(const TiffHeader& header)
{
    plat::Plist copy = properties_.deepCopy();
    const plat::Plist width = plat::Plist::real(header.GetWidth());
    const plat::Plist height = plat::Plist::real(header.GetHeight());
    copy.set(plat::kImagePropertyPixelWidth, width);
    copy.set(plat::kImagePropertyPixelHeight, height);
    copy.set(plat::kImageDestinationPixelsChanged, plat::Plist::boolean(true));
    ReplaceInDictionary(copy, plat::kImagePropertyExifDictionary,
                        {{plat::kImagePropertyExifPixelXDimension, width},
                         {plat::kImagePropertyExifPixelYDimension, height}});
    // The header holds the resolution as whole numbers over a fixed denominator; writing it back
    // unchanged would round the file's own value.
    const int32_t h = header.GetHRes();
    const int32_t v = header.GetVRes();
    // The header's values are divided by 65536: 19660800 gives 300. A value below 1 is not
    // written.
    if (ResolutionChanged(header) && h >= 1 && v >= 1) {
        const plat::Plist x = plat::Plist::real(h / 65536.0);
        const plat::Plist y = plat::Plist::real(v / 65536.0);
        copy.set(plat::kImagePropertyDPIWidth, x);
        copy.set(plat::kImagePropertyDPIHeight, y);
        // The unit is set together with the values, since they are per inch and the file may have
        // used another unit.
        ReplaceInDictionary(copy, plat::kImagePropertyTIFFDictionary,
                            {{plat::kImagePropertyTIFFResolutionUnit,
                              plat::Plist::integer(kTiffUnitInch)},
                             {plat::kImagePropertyTIFFXResolution, x},
                             {plat::kImagePropertyTIFFYResolution, y}});
    }
    properties_ = copy;
}

int16_t ImageIO::SaveImage(Handle h, uint32_t format, const plat::FileRef& ref, uint32_t /*creator*/,
                           uint32_t /*fileType*/)
{
    // Without a successful load there is neither a type to write nor a document to take the
    // pixels.
    if (!h || format != kImageFormatTIFF || sourceType_.empty() || document_.empty()) {
        LumakErrors::LogEntry("Image save of \"%s\" refused: nothing loaded or not a TIFF buffer\n",
                              ref.path().c_str());
        return kHostErrSaveRefused;
    }
    // The handle stays locked while SaveLocked uses the pointer; as a separate function, it can
    // return early and still come back to the unlock.
    const auto* bytes = static_cast<const uint8_t*>(plat::LockHandle(h));
    const int16_t result = SaveLocked(bytes, plat::HandleSize(h), ref);
    plat::UnlockHandle(h);
    return result;
}

int16_t ImageIO::SaveLocked(const uint8_t* bytes, int64_t size, const plat::FileRef& ref)
{
    if (!bytes || size < int64_t(sizeof(TiffHeader)))
        return kHostErrPixelsDoNotFit;
    TiffHeader header;
    // Copied out, so the handle's bytes need not be aligned for the header.
    std::memcpy(&header, bytes, sizeof header);
    const int16_t width = header.GetWidth();
    const int16_t height = header.GetHeight();
    // The whole size is checked in 64 bits before anything changes: 100 by 50 pixels at 3 bytes
    // need 15000 bytes after the header. A short buffer leaves the document untouched.
    if (width <= 0 || height <= 0 ||
        int64_t(sizeof header) + int64_t(height) * width * info_.bytesPerPixel > size)
        return kHostErrPixelsDoNotFit;
    if (width != info_.bounds.right - info_.bounds.left ||
        height != info_.bounds.bottom - info_.bounds.top)
        ResizeDocument(width, height);
    AdjustProperties(header);
    if (WriteImage(bytes + sizeof header) != 0)
        return kHostErrPixelsDoNotFit;
    std::string why;
    std::string leftOut;
    // The finished document is opened as a source of its own, which WriteImageFile converts to the
    // type the file was loaded with.
    const std::unique_ptr<plat::ImageSource> document =
        plat::ImageSource::CreateWithData(document_.data(), document_.size(), &why);
    if (!document || !plat::WriteImageFile(*document, ref.path(), sourceType_, properties_, &why, &leftOut)) {
        LumakErrors::LogEntry("Image file \"%s%s: %s\n", ref.path().c_str(), kImageFileNotSavedMark.data(),
                              why.c_str());
        return kHostErrSaveRefused;
    }
    // Lost metadata is logged, but the save still counts as done.
    if (!leftOut.empty())
        LumakErrors::LogEntry("Image file \"%s\" saved without some metadata: %s\n", ref.path().c_str(),
                              leftOut.c_str());
    return 0;
}

Handle ImageIO::GetICCProfile() const
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    // Without resources or a profile among them the answer is null, which is not logged as an
    // error.
    if (document_.empty() || resourcesLength_ == 0 || resourcesOffset_ == 0 ||
        !plat::FindDocumentResource(document_.data() + resourcesOffset_, resourcesLength_,
                                    plat::kDocumentResourceICCProfile, data, size))
        return nullptr;
    // A new handle on each call, which the caller has to dispose of; the document keeps its own
    // bytes.
    Handle profile = plat::NewHandle(size);
    if (profile && size > 0) {
        std::memcpy(plat::LockHandle(profile), data, size);
        plat::UnlockHandle(profile);
    }
    return profile;
}

void ImageIO::Release()
{
    // The empty type and document make SaveImage refuse, and the cleared info makes ReadImage and
    // WriteImage fail, until the next load.
    sourceType_.clear();
    properties_ = {};
    document_ = {};
    dataOffset_ = resourcesLength_ = resourcesOffset_ = 0;
    depth_ = 0;
    info_ = {};
}

size_t ImageIO::PackBits(const uint8_t* source, size_t count, uint8_t* destination,
                         size_t capacity)
{
    return plat::PackBitsEncode(source, count, destination, capacity);
}

size_t ImageIO::UnpackBits(const uint8_t* source, size_t sourceSize, uint8_t* destination,
                           size_t count)
{
    return plat::PackBitsDecode(source, sourceSize, destination, count);
}
